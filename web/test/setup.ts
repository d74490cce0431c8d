// Runs before every front-end unit test file: a clean document, storage and bridge for each test.
import { cleanup } from '@testing-library/react';
import { afterEach, vi } from 'vitest';
import { removeFakeBridge } from './fake-bridge';

// The thread's idle warm-up loads KaTeX and the highlighter, seconds of work under jsdom that no
// test but its own needs.
vi.mock('../render/warm-up', () => ({ warmRenderer: async () => {} }));

afterEach(() => {
  cleanup();
  removeFakeBridge();
  localStorage.clear();
  sessionStorage.clear();
  const root = document.documentElement;
  for (const name of root.getAttributeNames()) if (name !== 'lang') root.removeAttribute(name);
  vi.useRealTimers();
  vi.restoreAllMocks();
});
