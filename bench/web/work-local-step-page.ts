// Loaded into the app's page by the per-step benchmark: the local agent's own work on one reading
// of the page, as a run does it at every step.
import type { AgentMessage } from '../../web/agent/types';
import { validateObservation } from '../../web/work/local/observation';
import { PageReads } from '../../web/work/local/page-reads';

const reads = new PageReads();
const messages: AgentMessage[] = [{ role: 'user', content: 'Objetivo' }];

// Milliseconds per step over `reps` steps: validation, redaction and the model's view, then the
// trimming of the conversation, which grows by one read per step as in a run.
function time(answer: unknown, reps: number): number {
  const start = performance.now();
  for (let k = 0; k < reps; k++) {
    messages.push({ role: 'tool', toolCallId: `c${messages.length}`, content: reads.record(validateObservation(answer)) });
    reads.trim(messages);
  }
  return (performance.now() - start) / reps;
}

(window as unknown as { __veboStep: { time: typeof time } }).__veboStep = { time };
