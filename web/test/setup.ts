// Runs before every front-end unit test file: a clean document, storage and bridge for each test.
import { cleanup, configure } from '@testing-library/react';
import { afterEach, vi } from 'vitest';
import { removeFakeBridge } from './fake-bridge';

// The thread's idle warm-up loads KaTeX and the highlighter, seconds of work under jsdom that no
// test but its own needs.
vi.mock('../render/warm-up', () => ({ warmRenderer: async () => {} }));

// A `findBy…`/`waitFor` waits for what will happen; on a busy machine a second is not enough.
configure({ asyncUtilTimeout: 8000 });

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
