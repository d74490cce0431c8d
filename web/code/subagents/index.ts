// The subagent tools that the workspace offers, according to its "Agentes por pedido" setting.
import type { AgentTool } from '../../agent/types';
import type { SubagentOptions } from './run-subagent';
import { spawnAgentsTool, taskTool, verifyTool } from './tools';

export function buildSubagentTools(options: SubagentOptions): AgentTool[] {
  if (options.maxConcurrent === 0) return [];
  return [taskTool(options), spawnAgentsTool({ ...options, max: 6 }), verifyTool({ ...options, voters: 3 })];
}

// A fresh budget for one user request.
export function subagentBudget(): { remaining: number } {
  return { remaining: 6 };
}
