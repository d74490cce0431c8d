import { Check } from 'lucide-react';
import { useCallback, useId, useLayoutEffect, useRef, useState } from 'react';
import { autoModelId, imageModelId } from '../../app/model-ids';
import { ExitPresence } from '../../app/ui/ExitPresence';
import { useMenuKeys } from '../../app/ui/use-menu-keys';
import { useOutsideClose } from '../../app/ui/use-outside-close';
import { ReasoningSlider } from './ReasoningSlider';
import { effectiveLevel, levelLabel, type ReasoningSettings } from './reasoning-levels';

export interface PickerModel {
  spec: string;
  label: string;
  description?: unknown;
}

export interface ModelPickerProps {
  models: readonly PickerModel[];
  value: string;
  onChange(spec: string): void;
  autoOption?: boolean;
  raciocinio?: ReasoningSettings;
}

export interface PanelPlacement {
  below: boolean;
  maxHeight: number;
}

const unmeasured: PanelPlacement = { below: false, maxHeight: 520 };

// Above the pill unless the room there is short and there is more below.
export function placeModelPanel(pill: { top: number; bottom: number }, windowHeight: number): PanelPlacement {
  const above = pill.top - 80;
  const below = windowHeight - pill.bottom - 16;
  const downwards = above < 360 && below > above;
  return { below: downwards, maxHeight: Math.max(220, Math.min(560, downwards ? below : above)) };
}

export function modelName(models: readonly PickerModel[], value: string): string {
  if (value === autoModelId) return 'Auto';
  return models.find((model) => model.spec === value)?.label ?? 'Modelo';
}

// The pill of the composer that names the model (and the reasoning level in force) and opens the
// panel of models with the reasoning slider.
export function ModelPicker({ models, value, onChange, autoOption = false, raciocinio }: ModelPickerProps) {
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<PanelPlacement>(unmeasured);
  const pillRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const pickerId = useId();
  // Keyboard users get the focus back on the pill; a mouse user's focus stays where it was.
  const close = useCallback(() => {
    if (panelRef.current?.contains(document.activeElement)) pillRef.current?.focus();
    setOpen(false);
  }, []);

  useOutsideClose(open, close, panelRef, `[data-seletor-modelo="${pickerId}"]`);

  useLayoutEffect(() => {
    if (open && pillRef.current) setPlacement(placeModelPanel(pillRef.current.getBoundingClientRect(), window.innerHeight));
  }, [open]);
  // Opened from the keyboard (the pill has the focus), the focus moves to the chosen option. Tab
  // goes on to the reasoning slider.
  useMenuKeys(open, listRef, {
    items: '[role="option"]',
    close,
    tabStays: true,
    focusOnOpen: () => document.activeElement === pillRef.current,
  });

  const name = modelName(models, value);
  const level = raciocinio ? effectiveLevel(raciocinio.modes, raciocinio.value) : 'off';
  const showLevel = !!raciocinio && raciocinio.modes.length > 1 && level !== 'off';
  const label = showLevel ? `Modelo: ${name}, raciocínio ${levelLabel(level)}` : `Modelo: ${name}`;

  const options: { spec: string; label: string; description?: string }[] = [
    ...(autoOption ? [{ spec: autoModelId, label: 'Auto', description: 'Escolhe o modelo mais adequado ao teu pedido.' }] : []),
    ...models
      .filter((model) => model.spec !== imageModelId)
      .map((model) => ({
        spec: model.spec,
        label: model.label,
        description: typeof model.description === 'string' && model.description ? model.description : undefined,
      })),
  ];

  return (
    <div className="vb-seletor-modelo">
      <button
        ref={pillRef}
        type="button"
        className="vb-seletor-pastilha"
        data-seletor-modelo={pickerId}
        aria-label={label}
        aria-haspopup="dialog"
        aria-expanded={open}
        onMouseDown={(event) => event.preventDefault()}
        onClick={() => setOpen((was) => !was)}
      >
        <span className="vb-seletor-nome">{name}</span>
        {showLevel && <span className="vb-seletor-nivel">{levelLabel(level)}</span>}
      </button>
      <ExitPresence>{open && <div className="vb-seletor-veu" aria-hidden onClick={close} />}</ExitPresence>
      <ExitPresence>
        {open && (
          <div
            ref={panelRef}
            role="dialog"
            aria-label="Modelo e raciocínio"
            className={placement.below ? 'vb-seletor-painel is-abaixo' : 'vb-seletor-painel'}
            style={{ maxHeight: placement.maxHeight }}
          >
            <div ref={listRef} className="vb-seletor-lista" role="listbox" aria-label="Modelo">
              {options.map((option) => {
                const selected = option.spec === value;
                return (
                  <button
                    key={option.spec}
                    type="button"
                    role="option"
                    aria-selected={selected}
                    className="vb-seletor-opcao"
                    onClick={() => {
                      onChange(option.spec);
                      close();
                    }}
                  >
                    <strong>{option.label}</strong>
                    {option.description && <small>{option.description}</small>}
                    {selected && <Check size={16} aria-hidden />}
                  </button>
                );
              })}
            </div>
            {raciocinio && <ReasoningSlider raciocinio={raciocinio} nivel={level} />}
          </div>
        )}
      </ExitPresence>
    </div>
  );
}
