// Typing for the site without the keyboard capture (a phone's keyboard, a long text, a password
// typed out of sight), and the keys a form needs most.
import { useState, type FormEvent } from 'react';
import { textInputsOf, textLimit } from './keyboard';
import type { LiveInput } from './live-records';

const keys = [
  { tecla: 'Backspace', label: 'Apagar (Backspace)' },
  { tecla: 'Tab', label: 'Tab' },
  { tecla: 'Enter', label: 'Enter' },
] as const;

export function TypingForm({ onInput }: { onInput(event: LiveInput): void }) {
  const [text, setText] = useState('');
  const [hidden, setHidden] = useState(false);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (text === '') return;
    for (const piece of textInputsOf(text)) onInput(piece);
    setText('');
  };
  return (
    <form className="vb-live-typing" onSubmit={submit}>
      <label className="vb-live-typing-field">
        <span>Escrever no browser</span>
        <input
          type={hidden ? 'password' : 'text'}
          value={text}
          maxLength={textLimit}
          placeholder="Texto a enviar para o site"
          autoComplete="off"
          autoCorrect="off"
          autoCapitalize="off"
          spellCheck={false}
          onChange={(event) => setText(event.target.value)}
        />
      </label>
      <label className="vb-live-typing-hide">
        <input type="checkbox" checked={hidden} onChange={(event) => setHidden(event.target.checked)} />
        Ocultar o que escrevo
      </label>
      <div className="vb-live-typing-actions">
        <button type="submit" className="is-primary" disabled={text === ''}>
          Enviar
        </button>
        {keys.map(({ tecla, label }) => (
          <button key={tecla} type="button" onClick={() => onInput({ t: 'tecla', tecla })}>
            {label}
          </button>
        ))}
      </div>
    </form>
  );
}
