import { useRef, type KeyboardEvent } from 'react';
import { barHeight, cumulative, dayLevel, dayText, dayTotal, fullNumber, movedDay, weeksOf, type ActivityDay } from './activity';

export type ActivityView = 'daily' | 'weekly' | 'cumulative';

// The year as a calendar of 7 rows by 53 columns, filled column by column; one cell in the tab
// order, and the arrow keys move the selection a day or a week.
export function ActivityHeatmap({
  days,
  selected,
  onSelect,
}: {
  days: readonly ActivityDay[];
  selected: string | null;
  onSelect(date: string): void;
}) {
  const grid = useRef<HTMLDivElement>(null);
  const largest = Math.max(1, ...days.map(dayTotal));
  const focusIndex = selected ? Math.max(0, days.findIndex((day) => day.date === selected)) : days.length - 1;
  const onKeyDown = (event: KeyboardEvent, index: number) => {
    const next = movedDay(index, event.key, days.length);
    if (next === null) return;
    event.preventDefault();
    onSelect(days[next].date);
    grid.current?.querySelectorAll<HTMLButtonElement>('button')[next]?.focus();
  };
  return (
    <div ref={grid} className="vb-profile-heatmap">
      {days.map((day, index) => {
        const total = dayTotal(day);
        const text = dayText(day.date);
        return (
          <button
            key={day.date}
            type="button"
            className={`vb-profile-day level-${dayLevel(total, largest)}`}
            aria-pressed={selected === day.date}
            aria-label={`${text}: ${fullNumber(total)} tokens, ${fullNumber(day.requests)} pedidos`}
            title={`${text} · ${fullNumber(total)} tokens`}
            tabIndex={index === focusIndex ? 0 : -1}
            onClick={() => onSelect(day.date)}
            onKeyDown={(event) => onKeyDown(event, index)}
          />
        );
      })}
    </div>
  );
}

export function ActivityBars({
  days,
  view,
  onNote,
}: {
  days: readonly ActivityDay[];
  view: Exclude<ActivityView, 'daily'>;
  onNote(text: string): void;
}) {
  const weekly = weeksOf(days);
  const bars = view === 'weekly' ? weekly : cumulative(weekly);
  const largest = Math.max(1, ...bars.map((bar) => bar.tokens));
  return (
    <div className="vb-profile-bars" role="group" aria-label={view === 'weekly' ? 'Tokens por semana' : 'Tokens acumulados no período'}>
      {bars.map((bar) => {
        const text = dayText(bar.date);
        const tokens = fullNumber(bar.tokens);
        return (
          <button
            key={bar.date}
            type="button"
            style={{ height: `${barHeight(bar.tokens, largest)}%` }}
            title={`${text} · ${tokens} tokens`}
            aria-label={
              view === 'weekly'
                ? `Semana de ${text}: ${tokens} tokens`
                : `Acumulado desde o início do período, semana de ${text}: ${tokens} tokens`
            }
            onClick={() => onNote(`${text}: ${tokens} tokens`)}
          />
        );
      })}
    </div>
  );
}
