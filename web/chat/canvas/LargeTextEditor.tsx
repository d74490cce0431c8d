// The canvas editor for a long document: it draws only the lines in view, so a keystroke in a
// megabyte of text costs what it costs in a short one. Loaded with its own chunk, on first use.
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { EditorState } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { useEffect, useRef } from 'react';

const givePauseMs = 150;

export interface LargeTextEditorProps {
  text: string;
  onText(text: string): void;
}

export default function LargeTextEditor({ text, onText }: LargeTextEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  const latest = useRef(onText);
  latest.current = onText;
  const view = useRef<EditorView | null>(null);
  // The text this editor last gave out: the same string coming back needs no comparing.
  const given = useRef(text);

  // Joining a megabyte into one string costs more than a keystroke may: the text goes out after a
  // pause in the typing, and at once when the editor loses the focus or goes away.
  const pending = useRef<ReturnType<typeof setTimeout>>(undefined);
  const give = () => {
    clearTimeout(pending.current);
    pending.current = undefined;
    const editor = view.current;
    if (!editor) return;
    const next = editor.state.doc.toString();
    if (next === given.current) return;
    given.current = next;
    latest.current(next);
  };

  useEffect(() => {
    const editor = new EditorView({
      parent: host.current!,
      state: EditorState.create({
        doc: text,
        extensions: [
          EditorView.lineWrapping,
          history(),
          keymap.of([...defaultKeymap, ...historyKeymap]),
          EditorView.contentAttributes.of({ 'aria-label': 'Editor do canvas', spellcheck: 'false' }),
          EditorView.updateListener.of((update) => {
            if (!update.docChanged) return;
            clearTimeout(pending.current);
            pending.current = setTimeout(give, givePauseMs);
          }),
          EditorView.domEventHandlers({ blur: () => give() }),
        ],
      }),
    });
    view.current = editor;
    return () => {
      if (pending.current !== undefined) give();
      view.current = null;
      editor.destroy();
    };
    // The editor owns its text once made; a text from outside (another version) replaces it below.
  }, []);

  useEffect(() => {
    const editor = view.current;
    if (!editor || text === given.current) return;
    given.current = text;
    editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text } });
  }, [text]);

  return <div ref={host} className="vb-canvas-editor vb-canvas-editor-longo" />;
}
