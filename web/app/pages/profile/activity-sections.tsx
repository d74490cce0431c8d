// The sections of the profile's activity page, each drawn from the loaded record.
import { ArrowDownToLine, ChevronDown, Lock, Orbit, Sparkles, Zap } from 'lucide-react';
import { useState } from 'react';
import { ActivityBars, ActivityHeatmap, type ActivityView } from './ActivityChart';
import { compactNumber, dayText, dayTotal, fullNumber, monthAndYear, profileInitials, type ActivityRecord } from './activity';

type Selection = { day: string } | { note: string } | null;

// Which chart shows and what is picked on it; held above the sections, so a reload keeps it.
export function useActivityChoice() {
  const [view, setView] = useState<ActivityView>('daily');
  const [selection, setSelection] = useState<Selection>(null);
  return { view, setView, selection, setSelection };
}

export type ActivityChoice = ReturnType<typeof useActivityChoice>;

const views: [ActivityView, string][] = [
  ['daily', 'Diário'],
  ['weekly', 'Semanal'],
  ['cumulative', 'Acumulado'],
];

function modelIcon(name: string) {
  if (name.includes('Zelto')) return Zap;
  if (name.includes('Lirvo')) return Orbit;
  return Sparkles;
}

function noteText(record: ActivityRecord, selection: Selection): string {
  if (selection && 'note' in selection) return selection.note;
  if (selection) {
    const day = record.days.find((d) => d.date === selection.day);
    if (day) return `${dayText(day.date)} · ${fullNumber(dayTotal(day))} tokens · ${day.requests} pedidos`;
  }
  return record.activeDays === 0
    ? 'A tua atividade começa com a primeira conversa.'
    : `${fullNumber(record.activeDays)} dias ativos no histórico registado`;
}

export function ProfileIdentity({ record }: { record: ActivityRecord }) {
  return (
    <div className="vb-profile-identity">
      <span className="vb-profile-avatar" aria-hidden="true">
        {profileInitials(record.name)}
      </span>
      <div>
        <h1 className="vb-profile-name">{record.name}</h1>
        <p>A tua conta VeboChat</p>
      </div>
    </div>
  );
}

export function UsageOverview({ record }: { record: ActivityRecord }) {
  const stats: [string, string, string][] = [
    ['Pico diário', compactNumber(record.peakDayTokens), fullNumber(record.peakDayTokens)],
    ['Dias seguidos', String(record.currentStreak), fullNumber(record.currentStreak)],
    ['Melhor sequência', String(record.longestStreak), fullNumber(record.longestStreak)],
  ];
  return (
    <section className="vb-profile-overview" aria-label="Resumo de utilização">
      <div className="vb-profile-total" title={`${fullNumber(record.totals.tokens)} tokens registados`}>
        <span>Tokens registados</span>
        <strong>{compactNumber(record.totals.tokens)}</strong>
        <small>Entrada e saída · histórico disponível</small>
      </div>
      <div className="vb-profile-stats">
        {stats.map(([label, value, fullValue]) => (
          <div key={label} title={`${label}: ${fullValue}`}>
            <strong>{value}</strong>
            <span>{label}</span>
          </div>
        ))}
      </div>
    </section>
  );
}

// The chart with its view switch; a chosen day or bar shows its note under the chart.
export function ActivitySection({ record, choice }: { record: ActivityRecord; choice: ActivityChoice }) {
  const { view, setView, selection, setSelection } = choice;
  return (
    <section className="vb-profile-section" aria-labelledby="activity-title">
      <div className="vb-profile-section-title">
        <h2 id="activity-title">Atividade</h2>
        <span className="vb-profile-period">Últimos 365 dias</span>
      </div>
      <div className="vb-profile-segments" role="group" aria-label="Visualização da atividade">
        {views.map(([id, label]) => (
          <button
            key={id}
            type="button"
            aria-pressed={view === id}
            onClick={() => {
              setView(id);
              setSelection(null);
            }}
          >
            {label}
          </button>
        ))}
      </div>
      <p className="vb-profile-caption">Tokens de entrada e saída</p>
      {view === 'daily' ? (
        <ActivityHeatmap
          days={record.days}
          selected={selection && 'day' in selection ? selection.day : null}
          onSelect={(day) => setSelection({ day })}
        />
      ) : (
        <ActivityBars days={record.days} view={view} onNote={(note) => setSelection({ note })} />
      )}
      <div className="vb-profile-axis">
        <span>{record.days.length > 0 ? monthAndYear(record.days[0].date) : ''}</span>
        <span>Hoje</span>
      </div>
      <p className="vb-profile-chart-note" aria-live="polite">
        {noteText(record, selection)}
      </p>
    </section>
  );
}

export function InsightsSection({ record }: { record: ActivityRecord }) {
  return (
    <section className="vb-profile-section" aria-labelledby="insights-title">
      <h2 id="insights-title" className="vb-profile-section-title">
        Resumo
      </h2>
      <dl className="vb-profile-insights">
        <dt>Conversas guardadas</dt>
        <dd>{fullNumber(record.totals.conversations)}</dd>
        <dt>Pedidos registados</dt>
        <dd>{fullNumber(record.totals.requests)}</dd>
        <dt>Tokens de entrada</dt>
        <dd>{compactNumber(record.totals.inputTokens)}</dd>
        <dt>Tokens de saída</dt>
        <dd>{compactNumber(record.totals.outputTokens)}</dd>
      </dl>
    </section>
  );
}

export function ModelsSection({ record }: { record: ActivityRecord }) {
  return (
    <section className="vb-profile-section" aria-labelledby="models-title">
      <h2 id="models-title" className="vb-profile-section-title">
        Modelos
      </h2>
      {record.models.length > 0 ? (
        <ol className="vb-profile-models">
          {record.models.map((model, index) => {
            const Icon = modelIcon(model.name);
            return (
              <li key={model.name}>
                <Icon size={19} className="vb-profile-model-icon" aria-hidden="true" />
                <span>
                  <strong>{model.name}</strong>
                  <small>{index === 0 ? 'O teu mais usado' : `${compactNumber(model.tokens)} tokens`}</small>
                </span>
                <span className="vb-profile-model-count">
                  {fullNumber(model.requests)} <small>pedidos</small>
                </span>
              </li>
            );
          })}
        </ol>
      ) : (
        <p className="vb-profile-caption">Os modelos aparecem aqui à medida que os utilizas.</p>
      )}
    </section>
  );
}

export function ProfileFooter({ record, onExport }: { record: ActivityRecord; onExport?(record: ActivityRecord): void }) {
  return (
    <footer className="vb-profile-footer">
      <details className="vb-profile-disclosure">
        <summary>
          <Lock size={14} aria-hidden="true" /> Sobre estes dados <ChevronDown size={14} aria-hidden="true" />
        </summary>
        <p>
          Só tu podes ver estas estatísticas. Conversas temporárias e apagadas não entram. Pode não incluir todo o
          histórico. Fuso horário: {record.timeZone}.
        </p>
      </details>
      {onExport ? (
        <button type="button" onClick={() => onExport(record)}>
          <ArrowDownToLine size={15} aria-hidden="true" /> Exportar atividade
        </button>
      ) : null}
    </footer>
  );
}
