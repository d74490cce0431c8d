// The replay of what the agent did in the cloud browser: the keyframes the service kept, from the
// last one back, one image at a time.
import { useEffect, useRef, useState } from 'react';
import { bytesSource } from '../../../app/ui/checked-image';
import { CheckedImg, ImageNotice } from '../../../app/ui/CheckedImg';
import { isRecord } from '../../client/records';
import type { WorkLiveGroup } from '../../client/work-group';
import { useSavePicture } from '../ScreenshotImage';

export interface Keyframe {
  seq: number;
  label: string;
  at: string;
}

export interface ReplayViewProps {
  taskId: string;
  api: Pick<WorkLiveGroup, 'keyframes' | 'keyframe'>;
  // The number of keyframes, once known.
  onCarregado?: (count: number) => void;
}

const missingImageText = 'Esta imagem já não está disponível.';

export function keyframesOf(list: unknown): Keyframe[] {
  if (!Array.isArray(list)) return [];
  return list
    .filter((item): item is Record<string, unknown> => isRecord(item) && typeof item.seq === 'number' && Number.isFinite(item.seq))
    .map((item) => ({ seq: item.seq as number, label: typeof item.label === 'string' ? item.label : '', at: typeof item.at === 'string' ? item.at : '' }));
}

const timeOf = (at: string): string => {
  const date = new Date(at);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleTimeString('pt-PT', { hour: '2-digit', minute: '2-digit', second: '2-digit' });
};

export function ReplayView({ taskId, api, onCarregado }: ReplayViewProps) {
  const [keyframes, setKeyframes] = useState<Keyframe[] | null>(null);
  const [index, setIndex] = useState(0);
  const [error, setError] = useState('');
  const reportCount = useRef(onCarregado);
  reportCount.current = onCarregado;

  // Loaded once per task.
  useEffect(() => {
    let current = true;
    setKeyframes(null);
    api.keyframes(taskId).then(
      (list) => current && show(keyframesOf(list)),
      () => current && show([]),
    );
    function show(list: Keyframe[]) {
      setKeyframes(list);
      setIndex(Math.max(0, list.length - 1));
      reportCount.current?.(list.length);
    }
    return () => {
      current = false;
    };
  }, [taskId, api]);

  const keyframe = keyframes?.[index];
  useEffect(() => setError(''), [keyframe]);
  const save = useSavePicture();

  if (!keyframes || keyframes.length === 0 || !keyframe) return null;
  const total = keyframes.length;
  const stepText = `Passo ${index + 1} de ${total}: ${keyframe.label}`;
  return (
    <section className="vb-replay" aria-label="Replay da tarefa">
      <p className="vb-replay-title"> O que o agente fez</p>
      <div className="vb-replay-screen">
        {!error && (
          <CheckedImg
            source={bytesSource(`${taskId}/${keyframe.seq}`, (maxBytes) => api.keyframe(taskId, keyframe.seq, maxBytes))}
            alt={stepText}
            draggable={false}
            pending={null}
            onFail={() => setError(missingImageText)}
            refused={(notice, blob) => <ImageNotice notice={notice} onSave={blob ? () => save(blob, `passo-${index + 1}.jpg`) : undefined} />}
          />
        )}
      </div>
      <div className="vb-replay-controls">
        <button type="button" disabled={index === 0} onClick={() => setIndex(index - 1)}>
          Passo anterior
        </button>
        <input
          type="range"
          min={0}
          max={total - 1}
          step={1}
          value={index}
          aria-label="Percorrer o que o agente fez"
          aria-valuetext={stepText}
          onChange={(event) => setIndex(Number(event.target.value))}
        />
        <button type="button" disabled={index === total - 1} onClick={() => setIndex(index + 1)}>
          Passo seguinte
        </button>
      </div>
      <p className="vb-replay-line">{[keyframe.label, timeOf(keyframe.at), `${index + 1}/${total}`].filter((part) => part !== '').join(' · ')}</p>
      <p className="vb-replay-note">Só o controlo do agente, com os campos sensíveis tapados; apagado 1 h depois da tarefa.</p>
      {error && (
        <p className="vb-replay-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
