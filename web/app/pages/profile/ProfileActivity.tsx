// The signed-in user's year of use: totals, streaks, a calendar or weekly bars, the models used
// most, and the export of the whole record.
import { ArrowLeft, Lock, Pencil } from 'lucide-react';
import { useCallback, useState } from 'react';
import { useLoad } from '../../ui/use-load';
import type { ActivityRecord } from './activity';
import {
  ActivitySection,
  InsightsSection,
  ModelsSection,
  ProfileFooter,
  ProfileIdentity,
  UsageOverview,
  useActivityChoice,
} from './activity-sections';

export interface ProfileActivityProps {
  load(): Promise<ActivityRecord>;
  onBack(): void;
  onEdit(): void;
  onExport?(record: ActivityRecord): void;
}

// The record, read again on each retry; a newer read or leaving the page drops an older answer.
function useActivityRecord(load: () => Promise<ActivityRecord>) {
  const [record, setRecord] = useState<ActivityRecord | null>(null);
  const run = useCallback(
    async (signal: AbortSignal) => {
      setRecord(null);
      const read = await load();
      if (!signal.aborted) setRecord(read);
    },
    [load],
  );
  const { failed, retry } = useLoad(run);
  return { record, failed, retry };
}

function ProfileToolbar({ onBack, onEdit }: Pick<ProfileActivityProps, 'onBack' | 'onEdit'>) {
  return (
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
  );
}

export function ProfileActivity({ load, onBack, onEdit, onExport }: ProfileActivityProps) {
  const { record, failed, retry } = useActivityRecord(load);
  const choice = useActivityChoice();

  let body;
  if (failed) {
    body = (
      <div className="vb-profile-state" role="alert">
        <p>Não foi possível carregar a atividade.</p>
        <button type="button" onClick={retry}>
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
    body = (
      <>
        <ProfileIdentity record={record} />
        <UsageOverview record={record} />
        <ActivitySection record={record} choice={choice} />
        <InsightsSection record={record} />
        <ModelsSection record={record} />
        <ProfileFooter record={record} onExport={onExport} />
      </>
    );
  }

  return (
    <div id="conteudo" className="vb-profile">
      <ProfileToolbar onBack={onBack} onEdit={onEdit} />
      {body}
    </div>
  );
}
