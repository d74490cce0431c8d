// The agent's open question: its suggested answers as buttons, or an answer of the user's own.
import { useId, useState, type FormEvent } from 'react';
import type { WorkQuestion } from '../../client/records';

export interface QuestionCardProps {
  pergunta: WorkQuestion;
  busy: boolean;
  // Resolves to whether the answer was sent.
  onResponder(text: string): Promise<boolean>;
}

export function QuestionCard({ pergunta, busy, onResponder }: QuestionCardProps) {
  const [answer, setAnswer] = useState('');
  const titleId = useId();
  const options = (pergunta.opcoes ?? []).filter((option) => option.trim() !== '');
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const text = answer;
    if (busy || text.trim() === '') return;
    if (await onResponder(text)) setAnswer('');
  };
  return (
    <form className="vb-work-pergunta" aria-labelledby={titleId} onSubmit={(event) => void submit(event)}>
      <p id={titleId} className="vb-work-confirm-title">
        {pergunta.texto}
      </p>
      {options.length > 0 && (
        <div className="vb-work-opcoes" role="group" aria-label="Respostas sugeridas">
          {options.map((option) => (
            <button key={option} type="button" disabled={busy} onClick={() => void onResponder(option)}>
              {option}
            </button>
          ))}
        </div>
      )}
      <div className="vb-work-resposta">
        <label className="vb-sr-only" htmlFor={`${titleId}-resposta`}>
          A tua resposta
        </label>
        <input
          id={`${titleId}-resposta`}
          type="text"
          value={answer}
          maxLength={4000}
          autoComplete="off"
          placeholder={options.length > 0 ? 'Ou escreve a tua resposta…' : 'Escreve a tua resposta…'}
          onChange={(event) => setAnswer(event.target.value)}
        />
        <button type="submit" className="is-primary" disabled={busy || answer.trim() === ''}>
          Responder
        </button>
      </div>
    </form>
  );
}
