// The native saves under way, each with how much is written, a bar when its length is known, and
// "Cancelar". A save that ends within a moment never shows, so quick saves look as they always did.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { formatFileSize } from '../ui/media-types';
import { currentSaves, subscribeSaves, type SaveInProgress } from './saves-in-progress';
import { stopServiceSave } from './service-save';

export const saveShowDelayMs = 600;

function SaveRow({ save }: { save: SaveInProgress }) {
  const [stopping, setStopping] = useState(false);
  const written = formatFileSize(save.received);
  const known = save.total !== null && save.total > 0;
  return (
    <li className="vb-save" data-save-id={save.id}>
      <div className="vb-save-text">
        <span className="vb-save-name" title={save.name}>
          {save.name}
        </span>
        <span className="vb-save-bytes">{known ? `${written} de ${formatFileSize(save.total!)}` : written}</span>
      </div>
      {known && (
        <progress className="vb-save-bar" max={save.total!} value={Math.min(save.received, save.total!)} aria-label={`A guardar ${save.name}`} />
      )}
      <button
        type="button"
        className="vb-save-stop"
        disabled={stopping}
        aria-label={`Cancelar a transferência de ${save.name}`}
        onClick={() => {
          setStopping(true);
          stopServiceSave(save.id);
        }}
      >
        Cancelar
      </button>
    </li>
  );
}

export function SavesInProgress() {
  const saves = useSyncExternalStore(subscribeSaves, currentSaves);
  const [, setNow] = useState(0);
  const age = (save: SaveInProgress) => Date.now() - save.since;

  // Draws again when the next save has run long enough to show.
  useEffect(() => {
    const waits = saves.map((save) => saveShowDelayMs - age(save)).filter((ms) => ms > 0);
    if (waits.length === 0) return;
    const timer = setTimeout(() => setNow(Date.now()), Math.min(...waits));
    return () => clearTimeout(timer);
  });

  const visible = saves.filter((save) => age(save) >= saveShowDelayMs);
  if (visible.length === 0) return null;
  return (
    <section className="vb-saves" aria-label="Transferências em curso">
      <ul>
        {visible.map((save) => (
          <SaveRow key={save.id} save={save} />
        ))}
      </ul>
    </section>
  );
}
