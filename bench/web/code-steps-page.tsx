// One coding session's thread stepping as an agent request does, for the per-step benchmark: each
// step records a tool call, its end and a piece of the model's text through the run recorder,
// grows the conversation by the model's message and the tool's result, stores the session through
// the workspace's autosave and waits for the frame that draws it. `window.runSteps(n)` runs n steps
// and answers each one's milliseconds; `window.bigChange()` puts a 20 MB edit into the session.
import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import { runRecorder } from '../../web/code/workspace/run-recorder';
import { sessionKey } from '../../web/code/workspace/saved-session';
import { useAutosave } from '../../web/code/workspace/use-autosave';
import { useFollowEnd } from '../../web/code/workspace/use-follow-end';
import { useThread } from '../../web/code/workspace/use-thread';
import { ThreadPane } from '../../web/code/workspace/views/ThreadPane';

declare global {
  interface Window {
    runSteps(count: number): Promise<number[]>;
    bigChange(): Promise<void>;
  }
}

const noStops = new Map<string, () => void>();
const handlers = { onUndo: () => {}, onReview: () => {}, onAnswer: () => {} };
const frame = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
const answer = (k: number) => `Passo ${k}: li o módulo e vejo que a função **principal** chama \`carregar\` antes de validar. `.repeat(4);

function Session() {
  const thread = useThread({ items: [], messages: [{ role: 'user', content: 'Revê o projeto inteiro.' }] });
  const follow = useFollowEnd();
  const [key] = useState(() => sessionKey('bench@vebochat.test', `passos-${Date.now()}`));
  const autosave = useAutosave(key, thread, () => {});
  useEffect(follow.toEnd, [thread.items, follow.toEnd]);
  useEffect(() => {
    let step = 0;
    const recorder = runRecorder(thread, () => {});
    const oneStep = async () => {
      const start = performance.now();
      const k = step++;
      const call = { id: `c${k}`, name: 'read_file', args: { path: `src/modulo-${k}.ts` } };
      recorder.apply({ type: 'tool-start', call, readOnly: true });
      thread.messages.current.push({ role: 'assistant', content: '', toolCalls: [call] });
      thread.messages.current.push({ role: 'tool', toolCallId: call.id, content: `export const valor${k} = ${k};\n`.repeat(40) });
      recorder.apply({ type: 'tool-end', callId: call.id, result: { output: 'lido' } });
      recorder.apply({ type: 'assistant-text', text: answer(k) });
      recorder.apply({ type: 'turn-end' });
      thread.messages.current.push({ role: 'assistant', content: answer(k) });
      await autosave.storeFirst((items) => items);
      await frame();
      return performance.now() - start;
    };
    window.runSteps = async (count) => {
      const times: number[] = [];
      for (let n = 0; n < count; n++) times.push(await oneStep());
      return times;
    };
    // An edit of a 20 MB file as the model asked for it: its whole new text is in the conversation.
    window.bigChange = async () => {
      const content = 'linha de um ficheiro enorme\n'.repeat(750_000);
      const call = { id: 'grande', name: 'write_file', args: { path: 'dados/enorme.txt', content } };
      thread.messages.current.push({ role: 'assistant', content: '', toolCalls: [call] });
      thread.messages.current.push({ role: 'tool', toolCallId: call.id, content: 'Escrito.' });
      thread.add({ kind: 'mudanca', id: 'mud_1', caminho: 'dados/enorme.txt', antes: '', depois: 'linha de um ficheiro enorme\n'.repeat(20), revertida: false });
      await autosave.storeFirst((items) => items);
    };
    document.body.dataset.ready = 'sim';
  }, [thread, autosave]);
  return (
    <div className="vb-code-column" style={{ height: 700 }}>
      <ThreadPane
        follow={follow}
        environmentReady
        items={thread.items}
        home={null}
        busy
        running
        agentStops={noStops}
        question={null}
        reviewOpen={false}
        handlers={handlers}
      />
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Session />
  </StrictMode>,
);
