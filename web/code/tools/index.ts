// The coding agent's tools, in the order the model sees them.
import type { AgentTool, ApprovalRequest } from '../../agent/types';
import { updatePlanTool } from '../../agent/plan';
import { bashTool } from './bash';
import { editFileTool } from './edit-file';
import { fetchUrlTool } from './fetch-url';
import { globTool } from './glob';
import { grepTool } from './grep';
import { listDirTool } from './list-dir';
import { errorText } from './paths';
import { readFileTool } from './read-file';
import { failure } from './results';
import { writeFileTool } from './write-file';

// Told of an approved change with a patch before its tool writes it, and resolved once the change
// is recorded; what it answers is called when the tool ended, with whether the tool succeeded. It
// rejects, with the reason the model reads, when the change cannot be recorded.
export type ChangeRecorder = (request: ApprovalRequest) => Promise<(written: boolean) => void>;

export interface CodingToolOptions {
  // fetch_url's hosts that need no question.
  allowList: readonly string[];
  // The page check, where it is available; it is made elsewhere and handed in.
  pageCheck?: AgentTool;
  onChange?: ChangeRecorder;
}

// Records each approved patch of one run before the tool goes on to write it, and tells the
// recorder at the end whether the run succeeded. A patch that could not be recorded reads to the
// tool as refused, so it writes nothing, and the model reads why instead of the refusal.
function recordingChanges(tool: AgentTool, onChange: ChangeRecorder): AgentTool {
  return {
    ...tool,
    async run(args, ctx) {
      const ended: ((written: boolean) => void)[] = [];
      let unrecorded: string | null = null;
      let succeeded = false;
      try {
        const result = await tool.run(args, {
          ...ctx,
          confirm: async (request) => {
            const answer = await ctx.confirm(request);
            if (!answer || !request.patch) return answer;
            try {
              ended.push(await onChange(request));
              return true;
            } catch (error) {
              unrecorded = errorText(error);
              return false;
            }
          },
        });
        if (unrecorded !== null) return failure(unrecorded);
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
