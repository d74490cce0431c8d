// Loaded into the running application's page by the end-to-end tests: the local VeboWork panel
// and the approval card over their own provider, as the code workspace will hold them, in a
// layer above the app. Plain createElement: the test build has no JSX settings of its own.
import { createElement as h } from 'react';
import { createRoot } from 'react-dom/client';
import { ApprovalCard, LocalWorkPanel, LocalWorkProvider } from '../../../web/work/local';

function mount(options: { serverUrl: string; token: string }): void {
  const host = document.createElement('div');
  host.id = 'vebo-local-work';
  host.style.cssText = 'position:fixed;left:0;top:0;width:420px;height:100vh;z-index:50';
  document.body.append(host);
  createRoot(host).render(
    h(LocalWorkProvider, { serverUrl: options.serverUrl, token: options.token }, h(LocalWorkPanel, { shell: { onNavigate: () => {} } }), h(ApprovalCard)),
  );
}

(window as unknown as { __veboLocalWork: { mount: typeof mount } }).__veboLocalWork = { mount };
