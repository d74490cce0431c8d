import { act, render, screen } from '@testing-library/react';
import { beforeEach, expect, it, vi } from 'vitest';
import { message } from '../../test/messages-fixture';
import { highlighterSlot } from '../../render/highlight';
import { katexSlot } from '../../render/maths';
import { chatStore } from '../chat-store';
import { MessageList } from './MessageList';
// The chunks the idle warm-up loads, loaded with this file: their import inside the test would
// count against its limit, and a busy machine stretches it to many seconds.
import '../../render/katex-preguicoso';
import '../../render/copy-tex';
import '../../render/realce-preguicoso';

// Every render of a bubble, by message id ('escrita' for the reply being written): a bubble asks
// each time whether its message is a cloud task.
const renders = vi.hoisted(() => [] as string[]);
vi.mock('./bubble-text', async (original) => {
  const actual = await original<typeof import('./bubble-text')>();
  return {
    ...actual,
    workTaskOf(message: Parameters<typeof actual.workTaskOf>[0] & { id?: string }) {
      renders.push(message.id ?? 'escrita');
      return actual.workTaskOf(message);
    },
  };
});

vi.unmock('../../render/warm-up');

const initialState = chatStore.getState();
beforeEach(() => {
  chatStore.setState(initialState, true);
  renders.length = 0;
});

it('renders only the reply being written for each piece of its text, and nothing when it ends', () => {
  chatStore.getState().setThread('c1', [
    message({ id: 'u1', role: 'user', text: 'pergunta' }),
    message({ id: 'a1', role: 'assistant', text: 'resposta antiga' }),
    message({ id: 'u2', role: 'user', text: 'outra pergunta' }),
  ]);
  chatStore.setState({ streamingId: 'a2', streamingText: 'Olá' });
  render(<MessageList />);
  renders.length = 0;

  for (const text of ['Olá, mun', 'Olá, mundo', 'Olá, mundo inteiro']) act(() => chatStore.getState().setStreamingText(text));
  expect(screen.getByText('Olá, mundo inteiro')).toBeTruthy();
  expect(renders).toEqual(['escrita', 'escrita', 'escrita']);

  // The stored reply takes the row of the one written; of the rows before it, only the previous
  // last message (which stops being the last) renders again.
  renders.length = 0;
  const stored = message({ id: 'a2', role: 'assistant', text: 'Olá, mundo inteiro' });
  act(() => chatStore.setState({ messages: [...chatStore.getState().messages, stored], streamingId: null, streamingText: '' }));
  expect(renders.filter((id) => id === 'u1' || id === 'a1')).toEqual([]);
});

it('draws an opened thread newest first, each message once, whatever the slices added above it', () => {
  vi.useFakeTimers();
  try {
    const thread = Array.from({ length: 100 }, (_, i) => message({ id: `m${i}`, role: i % 2 ? 'assistant' : 'user', text: `texto ${i}` }));
    act(() => void chatStore.getState().openThread('c1', thread, () => {}));
    render(<MessageList />);
    expect(renders).toEqual(thread.slice(88).map((m) => m.id));
    for (let step = 0; step < 10; step++) act(() => vi.advanceTimersByTime(16));
    expect([...renders].sort()).toEqual(thread.map((m) => m.id).sort());
    const drawn = [...document.querySelectorAll('.vb-msg[id]')].map((row) => row.id);
    expect(drawn).toEqual(thread.map((m) => `msg-${m.id}`));
  } finally {
    vi.useRealTimers();
  }
});

it('readies maths and code highlighting once the page is idle, before any reply needs them', async () => {
  vi.useFakeTimers();
  try {
    render(<MessageList />);
    expect(katexSlot.current()).toBeNull();
    await act(async () => vi.advanceTimersByTime(5000));
  } finally {
    vi.useRealTimers();
  }
  await vi.waitFor(() => expect(katexSlot.current() && highlighterSlot.current()).toBeTruthy());
});
