// The boot: document classes and the stored theme go on before React renders anything, so the
// first paint already has the right palette (no inline script needed).
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../styles/index.css';
import { Toasts } from '../chat/Toasts';
import './bridge';
import { DesktopWindow } from './DesktopWindow';
import { AppRoot } from './root/AppRoot';
import { UpdateBanner } from './update/UpdateBanner';
import { UpdateButton } from './update/UpdateButton';
import { updateManager } from './update/update-manager';
import { appVersion } from './version';
import { applyPlatformClasses } from './platform';
import { applyTheme, readTheme } from './theme';

applyPlatformClasses();
applyTheme(readTheme());

const updates = updateManager(appVersion);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <DesktopWindow acessorio={<UpdateButton gestor={updates} />}>
      <AppRoot />
      <UpdateBanner gestor={updates} />
      <Toasts />
    </DesktopWindow>
  </StrictMode>,
);
