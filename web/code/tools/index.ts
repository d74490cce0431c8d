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

export interface CodingToolOptions {
  // fetch_url's hosts that need no question.
  allowList: readonly string[];
  // The page check, where it is available; it is made elsewhere and handed in.
  pageCheck?: AgentTool;
  // Told of every approved change with a patch, once its tool succeeded.
  onChange?: (request: ApprovalRequest) => void;
}

// Remembers the approved patches of one run and hands them on only when the run succeeded.
function reportingChanges(tool: AgentTool, onChange: (request: ApprovalRequest) => void): AgentTool {
  return {
    ...tool,
    async run(args, ctx) {
      const approved: ApprovalRequest[] = [];
      const result = await tool.run(args, {
        ...ctx,
        confirm: async (request) => {
          const answer = await ctx.confirm(request);
          if (answer && request.patch) approved.push(request);
          return answer;
        },
      });
      if (!result.isError) for (const request of approved) onChange(request);
      return result;
    },
  };
}

export function buildCodingTools(options: CodingToolOptions): AgentTool[] {
  const writing = (tool: AgentTool) => (options.onChange ? reportingChanges(tool, options.onChange) : tool);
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
