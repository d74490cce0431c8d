import { Brain } from 'lucide-react';
import type { KeyboardEvent, PointerEvent } from 'react';
import { levelDescription, levelLabel, type ReasoningSettings } from './reasoning-levels';

// The track keeps 22 px free at each end, where the first and last stops sit.
const trackInset = 22;

// The index of the stop nearest to x on a track of `count` stops.
export function stopIndexAt(x: number, trackLeft: number, trackWidth: number, count: number): number {
  const fraction = Math.min(1, Math.max(0, (x - trackLeft - trackInset) / Math.max(1, trackWidth - 2 * trackInset)));
  return Math.round(fraction * (count - 1));
}

function stopPosition(k: number, count: number): string {
  return `calc(${trackInset}px + (100% - ${2 * trackInset}px) * ${k / (count - 1)})`;
}

export function ReasoningSlider({ raciocinio, nivel }: { raciocinio: ReasoningSettings; nivel: string }) {
  const { modes, onChange } = raciocinio;
  const count = modes.length;

  if (count < 2) {
    return (
      <div className="vb-seletor-raciocinio vb-seletor-bloqueado">
        <Brain size={16} aria-hidden />
        <span>Raciocínio</span>
        <small>Este modelo responde sem raciocínio.</small>
      </div>
    );
  }

  const index = Math.max(0, modes.indexOf(nivel));
  const pick = (to: number) => {
    if (modes[to] !== modes[index]) onChange(modes[to]);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const to =
      event.key === 'ArrowRight' || event.key === 'ArrowUp'
        ? Math.min(count - 1, index + 1)
        : event.key === 'ArrowLeft' || event.key === 'ArrowDown'
          ? Math.max(0, index - 1)
          : event.key === 'Home'
            ? 0
            : event.key === 'End'
              ? count - 1
              : null;
    if (to === null) return;
    event.preventDefault();
    pick(to);
  };

  const pickAt = (event: PointerEvent<HTMLDivElement>) => {
    const rect = event.currentTarget.getBoundingClientRect();
    pick(stopIndexAt(event.clientX, rect.left, rect.width, count));
  };

  return (
    <div className="vb-seletor-raciocinio">
      <div className="vb-seletor-raciocinio-cabeca">
        <small>Raciocínio</small>
        <strong>{levelLabel(modes[index])}</strong>
      </div>
      <div
        className="vb-seletor-pista"
        role="slider"
        tabIndex={0}
        aria-label="Nível de raciocínio"
        aria-valuemin={0}
        aria-valuemax={count - 1}
        aria-valuenow={index}
        aria-valuetext={levelLabel(modes[index])}
        onKeyDown={onKeyDown}
        onPointerDown={(event) => {
          event.currentTarget.setPointerCapture?.(event.pointerId);
          pickAt(event);
        }}
        onPointerMove={(event) => {
          if (event.currentTarget.hasPointerCapture?.(event.pointerId)) pickAt(event);
        }}
      >
        <span className="vb-seletor-preenchido" style={{ width: `calc(${stopPosition(index, count)} + 14px)` }} />
        {modes.map((mode, k) => (
          <span
            key={mode}
            className={`vb-seletor-ponto${k <= index ? ' is-cheio' : ''}${k === index ? ' is-atual' : ''}`}
            style={{ left: stopPosition(k, count) }}
          />
        ))}
        <span className="vb-seletor-botao" style={{ left: stopPosition(index, count) }} />
      </div>
      <p className="vb-seletor-descricao">{levelDescription(modes[index])}</p>
    </div>
  );
}
