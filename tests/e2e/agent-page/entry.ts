// Loaded into the running application's page by the end-to-end tests: the coding agent's engine as
// the page will run it, before a screen drives it.
import { agentLoop } from '../../../web/agent/loop';
import { ModelClient } from '../../../web/agent/model-client';
import type { AgentEvent, AgentMessage, ToolContext } from '../../../web/agent/types';
import { pageCheckTool } from '../../../web/code/page-check/ver-pagina';
import { buildCodingTools } from '../../../web/code/tools/index';

function context(root: string): ToolContext {
  return { cwd: root, confirm: async () => true, signal: new AbortController().signal };
}

const harness = {
  verPagina: (root: string, args: Record<string, unknown>) => pageCheckTool().run(args, context(root)),

  // One request of the coding agent against the service, every question answered yes.
  async runAgent(options: { serverUrl: string; token: string; root: string; request: string }) {
    const model = new ModelClient({ baseUrl: options.serverUrl, token: options.token, brand: 'ruvel', client: 'vebochat-desktop/e2e (linux)' });
    const tools = buildCodingTools({ allowList: [], pageCheck: pageCheckTool() });
    const messages: AgentMessage[] = [{ role: 'user', content: options.request }];
    const events: AgentEvent[] = [];
    for await (const event of agentLoop({ model, tools, system: 'Vebo Code', messages, ctx: context(options.root), maxSteps: 5, parallelReadOnly: true })) events.push(event);
    return { events, messages };
  },
};

(window as unknown as { __veboAgent: typeof harness }).__veboAgent = harness;
