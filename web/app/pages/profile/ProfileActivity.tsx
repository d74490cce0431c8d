// The signed-in user's year of use: totals, streaks, a calendar or weekly bars, the models used
// most, and the export of the whole record.
import { ArrowDownToLine, ArrowLeft, ChevronDown, Lock, Orbit, Pencil, Sparkles, Zap } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { ActivityBars, ActivityHeatmap, type ActivityView } from './ActivityChart';
import { compactNumber, dayText, dayTotal, fullNumber, monthAndYear, profileInitials, type ActivityRecord } from './activity';

export interface ProfileActivityProps {
  load(): Promise<ActivityRecord>;
  onBack(): void;
  onEdit(): void;
  onExport?(record: ActivityRecord): void;
}

type Selection = { day: string } | { note: string } | null;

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

export function ProfileActivity({ load, onBack, onEdit, onExport }: ProfileActivityProps) {
  const [record, setRecord] = useState<ActivityRecord | null>(null);
  const [failed, setFailed] = useState(false);
  const [reloads, setReloads] = useState(0);
  const [view, setView] = useState<ActivityView>('daily');
  const [selection, setSelection] = useState<Selection>(null);
  const generation = useRef(0);

  useEffect(() => {
    const own = ++generation.current;
    setRecord(null);
    setFailed(false);
    load().then(
      (read) => generation.current === own && setRecord(read),
      () => generation.current === own && setFailed(true),
    );
    return () => {
      generation.current += 1;
    };
  }, [load, reloads]);

  let body;
  if (failed) {
    body = (
      <div className="vb-profile-state" role="alert">
        <p>Não foi possível carregar a atividade.</p>
        <button type="button" onClick={() => setReloads((n) => n + 1)}>
          Tentar novamente
        </button>
      </div>
    );
  } else if (!record) {
    body = (
      <p className="vb-profile-state" role="status">
        A carregar o teu perfil…
      </p>
    );
  } else {
    const stats: [string, string, string][] = [
      ['Pico diário', compactNumber(record.peakDayTokens), fullNumber(record.peakDayTokens)],
      ['Dias seguidos', String(record.currentStreak), fullNumber(record.currentStreak)],
      ['Melhor sequência', String(record.longestStreak), fullNumber(record.longestStreak)],
    ];
    body = (
      <>
        <div className="vb-profile-identity">
          <span className="vb-profile-avatar" aria-hidden="true">
            {profileInitials(record.name)}
          </span>
          <div>
            <h1 className="vb-profile-name">{record.name}</h1>
            <p>A tua conta VeboChat</p>
          </div>
        </div>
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
      </>
    );
  }

  return (
    <div id="conteudo" className="vb-profile">
      <div className="vb-profile-toolbar">
        <button type="button" aria-label="Voltar ao chat" onClick={onBack}>
          <ArrowLeft size={20} aria-hidden="true" />
        </button>
        <span>Perfil</span>
        <span className="vb-profile-private">
          <Lock size={14} aria-hidden="true" /> Privado
        </span>
        <button type="button" onClick={onEdit}>
          <Pencil size={16} aria-hidden="true" /> Editar
        </button>
      </div>
      {body}
    </div>
  );
}
