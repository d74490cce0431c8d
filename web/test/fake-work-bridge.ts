// A fake task browser for the local agent's tests: every call is recorded, reads answer the page
// set with `showPage`, and each command can be made to fail or wait.
//
//   const bridge = fakeWorkBridge();
//   bridge.showPage({ elements: [pageElement({ label: 'Enviar' })] });
//   bridge.fail('prepare', 'Elemento inválido.');   // null: answers again
//   bridge.calls  → [['start', url, sites], ['observe', 'work-1'], …]
import type { ObservedElement } from '../work/local/observation';
import type { WorkBridge } from '../work/local/work-bridge';

type Command = keyof WorkBridge;

export function pageElement(over: Partial<ObservedElement> = {}): Partial<ObservedElement> {
  return { tag: 'button', type: 'submit', role: 'button', kind: 'button', label: 'Botão', text: 'Botão', name: 'Botão', href: '', method: '', submit: false, form: -1, inView: true, rect: [0, 0, 10, 10], key: 'k', ...over };
}

export function pageAnswer(over: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    url: 'https://loja.example/',
    title: 'Loja',
    text: 'Bem-vindo',
    elements: [pageElement()],
    forms: [],
    payment: false,
    hiddenSecrets: 0,
    scroll: { y: 0, height: 0, viewport: 760, width: 1100 },
    fingerprint: 'f'.repeat(64),
    ...over,
  };
}

export interface FakeWorkBridge extends WorkBridge {
  calls: [Command, ...unknown[]][];
  callsTo(command: Command): unknown[][];
  showPage(over?: Record<string, unknown>): void;
  fail(command: Command, message: string | null): void;
  // The command's next calls wait until the returned function is called.
  hold(command: Command): () => void;
}

export function fakeWorkBridge(): FakeWorkBridge {
  const calls: [Command, ...unknown[]][] = [];
  const failures = new Map<Command, string>();
  const holds = new Map<Command, Promise<void>>();
  let page = pageAnswer();
  let ticket = 10;

  const answer = async <T>(command: Command, args: unknown[], value: () => T): Promise<T> => {
    calls.push([command, ...args]);
    await holds.get(command);
    const failure = failures.get(command);
    if (failure !== undefined) throw new Error(failure);
    return value();
  };

  return {
    calls,
    callsTo: (command) => calls.filter(([name]) => name === command).map(([, ...args]) => args),
    showPage: (over) => void (page = pageAnswer(over)),
    fail: (command, message) => void (message === null ? failures.delete(command) : failures.set(command, message)),
    hold: (command) => {
      let release = () => {};
      holds.set(command, new Promise<void>((resolve) => (release = resolve)));
      return () => {
        holds.delete(command);
        release();
      };
    },
    start: (url, sites) => answer('start', [url, sites], () => 'work-1'),
    observe: (id) => answer('observe', [id], () => structuredClone(page)),
    scroll: (id, direction) => answer('scroll', [id, direction], () => structuredClone(page)),
    back: (id) => answer('back', [id], () => structuredClone(page)),
    prepare: (id, action) => answer('prepare', [id, action], () => String(++ticket)),
    execute: (id, t, approve) => answer('execute', [id, t, approve], () => ({ ok: true })),
    stop: (id) => answer('stop', [id], () => undefined),
  };
}
