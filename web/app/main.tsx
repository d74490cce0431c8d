// The boot: document classes and the stored theme go on before React renders anything, so the
// first paint already has the right palette (no inline script needed).
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../styles/index.css';
import { Toasts } from '../chat/Toasts';
import './bridge';
import { BootPlaceholder } from './BootPlaceholder';
import { DesktopWindow } from './DesktopWindow';
import { applyPlatformClasses } from './platform';
import { applyTheme, readTheme } from './theme';

applyPlatformClasses();
applyTheme(readTheme());

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <DesktopWindow>
      <BootPlaceholder />
      <Toasts />
    </DesktopWindow>
  </StrictMode>,
);
