// The canvas editor for a long document: it draws only the lines in view, so a keystroke in a
// megabyte of text costs what it costs in a short one. Loaded with its own chunk, on first use.
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { Compartment, EditorState, type Text } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { useEffect, useRef } from 'react';

const givePauseMs = 150;
// Past this length a line is not wrapped: the editor then draws only the part of it in view,
// while a wrapped line of megabytes is laid out whole.
const widestWrapped = 10_000;

function hasLineLongerThan(text: string, length: number): boolean {
  for (let start = 0; start < text.length; ) {
    const end = text.indexOf('\n', start);
    if ((end === -1 ? text.length : end) - start > length) return true;
    if (end === -1) break;
    start = end + 1;
  }
  return false;
}

const wrapFor = (text: string) => (hasLineLongerThan(text, widestWrapped) ? [] : EditorView.lineWrapping);

// The text given after a pause is joined a slice of lines per task, each far below a frame's budget.
const linesPerSlice = 1000;

// Lines of the document joined into one flat string. Adding line after line instead leaves a
// string of thousands of pieces, which costs as much again the first time anything reads it.
function joinLines(doc: Text, from: number, to: number): string {
  const lines: string[] = [];
  for (const line of doc.iterLines(from, to)) lines.push(line);
  return lines.join('\n');
}

export interface LargeTextEditorProps {
  text: string;
  onText(text: string): void;
}

export default function LargeTextEditor({ text, onText }: LargeTextEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  const latest = useRef(onText);
  latest.current = onText;
  const view = useRef<EditorView | null>(null);
  // The text this editor last gave out, and the document it came from: the same string coming
  // back needs no comparing, and an unchanged document is not joined again.
  const given = useRef(text);
  const givenDoc = useRef<Text | null>(null);
  const pending = useRef<ReturnType<typeof setTimeout>>(undefined);
  const wrapping = useRef(new Compartment());

  const hand = (doc: Text, next: string) => {
    givenDoc.current = doc;
    given.current = next;
    latest.current(next);
  };
  const cancel = () => {
    clearTimeout(pending.current);
    pending.current = undefined;
  };
  // At once, when the editor loses the focus or goes away.
  const giveNow = () => {
    cancel();
    const doc = view.current?.state.doc;
    if (doc && doc !== givenDoc.current) hand(doc, joinLines(doc, 1, doc.lines + 1));
  };
  // Joining a megabyte into one string costs more than a keystroke may: after a pause in the
  // typing, the lines are joined a slice at a time, and the slices, end to end, in one last task;
  // any change starts the wait again.
  const giveSoon = () => {
    cancel();
    const slices: string[] = [];
    let line = 1;
    const step = () => {
      const doc = view.current?.state.doc;
      if (!doc || doc === givenDoc.current) return;
      if (line > doc.lines) {
        pending.current = undefined;
        hand(doc, slices.join('\n'));
        return;
      }
      const to = Math.min(doc.lines + 1, line + linesPerSlice);
      slices.push(joinLines(doc, line, to));
      line = to;
      pending.current = setTimeout(step, 0);
    };
    pending.current = setTimeout(step, givePauseMs);
  };

  useEffect(() => {
    const editor = new EditorView({
      parent: host.current!,
      state: EditorState.create({
        doc: text,
        extensions: [
          wrapping.current.of(wrapFor(text)),
          history(),
          keymap.of([...defaultKeymap, ...historyKeymap]),
          EditorView.contentAttributes.of({ 'aria-label': 'Editor do canvas', spellcheck: 'false' }),
          EditorView.updateListener.of((update) => {
            if (update.docChanged) giveSoon();
          }),
          EditorView.domEventHandlers({ blur: () => giveNow() }),
        ],
      }),
    });
    view.current = editor;
    givenDoc.current = editor.state.doc;
    return () => {
      if (pending.current !== undefined) giveNow();
      view.current = null;
      editor.destroy();
    };
    // The editor owns its text once made; a text from outside (another version) replaces it below.
  }, []);

  useEffect(() => {
    const editor = view.current;
    if (!editor || text === given.current) return;
    given.current = text;
    editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text }, effects: wrapping.current.reconfigure(wrapFor(text)) });
    givenDoc.current = editor.state.doc;
  }, [text]);

  return <div ref={host} className="vb-canvas-editor vb-canvas-editor-longo" />;
}
