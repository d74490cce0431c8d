// The boot: what local storage lost comes back from its copy first, then document classes and the
// stored theme go on before React renders anything, so the first paint already has the right
// palette (no inline script needed).
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../styles/index.css';
import { Toasts } from './ui/Toasts';
import './bridge';
import { sayFailedDownloads } from './desktop/download-failures';
import { SavesInProgress } from './desktop/SavesInProgress';
import { DesktopWindow } from './frame/DesktopWindow';
import { applyTheme, readTheme } from './frame/theme';
import { applyPlatformClasses } from './platform';
import { restoreKeptValues } from './storage/kept-values';
import { AppRoot } from './root/AppRoot';
import { updateManager } from './update/update-manager';
import { UpdateBanner } from './update/UpdateBanner';
import { UpdateButton } from './update/UpdateButton';
import { appVersion } from './version';

applyPlatformClasses();
sayFailedDownloads();

void restoreKeptValues().then(() => {
  applyTheme(readTheme());
  const updates = updateManager(appVersion);
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <DesktopWindow acessorio={<UpdateButton gestor={updates} />}>
        <AppRoot />
        <UpdateBanner gestor={updates} />
        <Toasts />
        <SavesInProgress />
      </DesktopWindow>
    </StrictMode>,
  );
});
