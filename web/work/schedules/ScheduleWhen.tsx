// The schedule form's "Quando": a preset or a cron expression, the time zone, and the preview of
// what that means and when it next runs.
import { useMemo } from 'react';
import { cronPresets, defaultTimeZone, scheduleTimeZones } from './cron';
import { radioProps, type DraftPartProps } from './schedule-draft';
import type { CronPreview } from './use-cron-preview';

function zoneLabel(zone: string): string {
  return zone === defaultTimeZone ? `Lisboa (${zone})` : zone;
}

export function ScheduleWhen({ draft, change, group, preview }: DraftPartProps & { preview: CronPreview }) {
  const zones = useMemo(() => scheduleTimeZones(draft.zona), [draft.zona]);
  return (
    <fieldset className="vb-schedule-when">
      <legend>Quando</legend>
      <div role="radiogroup" aria-label="Atalhos" className="vb-schedule-presets">
        {cronPresets.map((preset) => (
          <label key={preset.id} className="vb-schedule-option">
            <input
              {...radioProps(group, 'quando', preset.cron, draft.custom ? '' : draft.cron, (cron) =>
                change({ cron, custom: false }),
              )}
            />
            {preset.rotulo}
          </label>
        ))}
        <label className="vb-schedule-option">
          <input type="radio" name={`${group}-quando`} checked={draft.custom} onChange={() => change({ custom: true })} />
          Personalizado (cron)
        </label>
      </div>
      {draft.custom && (
        <label className="vb-schedule-field">
          <span>Expressão cron (minuto hora dia mês dia-da-semana)</span>
          <input
            className="vb-schedule-cron"
            spellCheck={false}
            autoComplete="off"
            autoCapitalize="off"
            aria-invalid={preview.error !== null}
            value={draft.cron}
            onChange={(event) => change({ cron: event.target.value })}
          />
        </label>
      )}
      <label className="vb-schedule-field">
        <span>Fuso horário</span>
        <select value={draft.zona} onChange={(event) => change({ zona: event.target.value })}>
          {zones.map((zone) => (
            <option key={zone} value={zone}>
              {zoneLabel(zone)}
            </option>
          ))}
        </select>
      </label>
      <div className="vb-schedule-preview" aria-live="polite">
        {preview.error !== null ? (
          <p role="alert">{preview.error}</p>
        ) : (
          <>
            <strong>{preview.description}</strong>
            <p>Próximas execuções: {preview.runs.length > 0 ? preview.runs.join(' · ') : '—'}</p>
          </>
        )}
      </div>
    </fieldset>
  );
}
