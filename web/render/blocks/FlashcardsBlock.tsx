// Cards to turn over, with a self-assessment after each and a second run through the missed ones.
import { Check, RotateCcw, X } from 'lucide-react';
import { useState } from 'react';
import { InlineText } from '../inline';
import { BlockTitle } from './frame';
import type { RecordOf } from './records';

interface Run {
  order: number[];
  position: number;
  turned: boolean;
  missed: number[];
  known: number;
}

const startRun = (order: number[]): Run => ({ order, position: 0, turned: false, missed: [], known: 0 });

export function FlashcardsBlock({ c }: { c: RecordOf<'flashcards'> }) {
  const all = () => c.cards.map((_, i) => i);
  const [run, setRun] = useState<Run>(() => startRun(all()));
  const size = run.order.length;

  if (run.position >= size) {
    const missed = run.missed.length;
    return (
      <section className="vb-ui vb-ui-flashcards">
        <BlockTitle title={c.title} />
        <div className="vb-ui-quiz-fim">
          <span className="vb-ui-quiz-nota">
            {run.known}/{size}
          </span>
          <p>{missed > 0 ? `Faltam-te ${missed}. Revê-as agora, enquanto estão frescas.` : 'Sabias todas.'}</p>
          <div className="vb-ui-cartao-acoes">
            {missed > 0 && (
              <button type="button" className="is-primario" onClick={() => setRun(startRun(run.missed))}>
                Rever as que falhei
              </button>
            )}
            <button type="button" onClick={() => setRun(startRun(all()))}>
              <RotateCcw size={14} aria-hidden="true" /> Recomeçar
            </button>
          </div>
        </div>
      </section>
    );
  }

  const card = c.cards[run.order[run.position]];
  const turn = () => setRun({ ...run, turned: !run.turned });
  const assess = (knew: boolean) =>
    setRun({
      ...run,
      position: run.position + 1,
      turned: false,
      known: run.known + (knew ? 1 : 0),
      missed: knew ? run.missed : [...run.missed, run.order[run.position]],
    });
  return (
    <section className="vb-ui vb-ui-flashcards">
      <div className="vb-ui-quiz-cabeca">
        <BlockTitle title={c.title} />
        <span className="vb-ui-quiz-conta">
          {run.position + 1} de {size}
        </span>
      </div>
      <button
        type="button"
        className={run.turned ? 'vb-ui-cartao is-virado' : 'vb-ui-cartao'}
        aria-label={run.turned ? 'Ver a pergunta' : 'Ver a resposta'}
        onClick={turn}
      >
        <span className="vb-ui-cartao-face is-frente">
          <span className="vb-ui-cartao-texto">
            <InlineText texto={card.front} />
          </span>
          <small>Toca para ver a resposta</small>
        </span>
        <span className="vb-ui-cartao-face is-verso">
          <InlineText texto={card.back} />
        </span>
      </button>
      <div className="vb-ui-cartao-acoes">
        {run.turned ? (
          <>
            <button type="button" onClick={() => assess(false)}>
              <X size={14} aria-hidden="true" /> Não sabia
            </button>
            <button type="button" className="is-primario" onClick={() => assess(true)}>
              <Check size={14} aria-hidden="true" /> Sabia
            </button>
          </>
        ) : (
          <button type="button" onClick={turn}>
            Ver a resposta
          </button>
        )}
      </div>
    </section>
  );
}
