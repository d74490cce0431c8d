// The coding agent's tools, in the order the model sees them.
import type { AgentTool, ApprovalRequest } from '../../agent/types';
import { updatePlanTool } from '../../agent/plan';
import { bashTool } from './bash';
import { editFileTool } from './edit-file';
import { fetchUrlTool } from './fetch-url';
import { globTool } from './glob';
import { grepTool } from './grep';
import { listDirTool } from './list-dir';
import { readFileTool } from './read-file';
import { writeFileTool } from './write-file';

// Told of an approved change with a patch before its tool writes it, and resolved once the change
// is recorded; what it answers is called when the tool ended, with whether the tool succeeded.
export type ChangeRecorder = (request: ApprovalRequest) => Promise<(written: boolean) => void>;

export interface CodingToolOptions {
  // fetch_url's hosts that need no question.
  allowList: readonly string[];
  // The page check, where it is available; it is made elsewhere and handed in.
  pageCheck?: AgentTool;
  onChange?: ChangeRecorder;
}

// Records each approved patch of one run before the tool goes on to write it, and tells the
// recorder at the end whether the run succeeded.
function recordingChanges(tool: AgentTool, onChange: ChangeRecorder): AgentTool {
  return {
    ...tool,
    async run(args, ctx) {
      const ended: ((written: boolean) => void)[] = [];
      let succeeded = false;
      try {
        const result = await tool.run(args, {
          ...ctx,
          confirm: async (request) => {
            const answer = await ctx.confirm(request);
            if (answer && request.patch) ended.push(await onChange(request));
            return answer;
          },
        });
        succeeded = !result.isError;
        return result;
      } finally {
        for (const end of ended) end(succeeded);
      }
    },
  };
}

export function buildCodingTools(options: CodingToolOptions): AgentTool[] {
  const writing = (tool: AgentTool) => (options.onChange ? recordingChanges(tool, options.onChange) : tool);
  const tools = [
    readFileTool({ pageCheck: options.pageCheck !== undefined }),
    listDirTool,
    globTool,
    grepTool,
    fetchUrlTool({ allowList: options.allowList }),
    updatePlanTool,
    writing(editFileTool),
    writing(writeFileTool),
    bashTool,
  ];
  if (options.pageCheck) tools.push(options.pageCheck);
  return tools;
}
