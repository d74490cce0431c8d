// The settings: the account's (kept on the service) and this computer's, in one modal dialog.
// Everything it holds lives as long as it is mounted, so closing and reopening keeps unsaved text.
import { Check } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState, type ComponentType } from 'react';
import { DesktopConnectorsPage } from '../desktop/DesktopConnectorsPage';
import { DesktopTransport } from '../desktop/desktop-transport';
import type { AppUser } from '../frame/shell';
import { TransportProvider } from '../providers';
import { updateManager, type UpdateManager } from '../update/update-manager';
import { appVersion } from '../version';
import { makeAuthedFetch } from './authed-fetch';
import { SettingsFrame } from './frame/SettingsFrame';
import type { CodePreferences, SettingsHostedParts } from './hosted';
import { settingsNavItems } from './nav-items';
import { SectionHeading } from './rows';
import { SaveBar } from './SaveBar';
import { AboutSection } from './sections/AboutSection';
import { AccountSection } from './sections/AccountSection';
import { AppearanceSection } from './sections/AppearanceSection';
import { AppSection } from './sections/AppSection';
import { DataSection } from './sections/DataSection';
import { GeneralSection } from './sections/GeneralSection';
import { PersonalizationSection } from './sections/PersonalizationSection';
import type { SectionContext } from './sections/section-context';
import { SecuritySection } from './sections/SecuritySection';
import { UsageSection } from './sections/UsageSection';
import { useAccountData } from './use-account-data';

export interface SettingsDialogProps {
  open: boolean;
  section?: string;
  onClose(): void;
  serverUrl: string;
  token: string;
  user: Pick<AppUser, 'name' | 'email'>;
  hasPassword: boolean;
  emailVerified: boolean;
  onUnauthorized(): void;
  onOpenWeb(path: string): void;
  onOpenConversation(id: string): void;
  atualizacoes?: UpdateManager;
  hosted: SettingsHostedParts;
}

function NotificationsSection({ hosted }: SectionContext) {
  return (
    <>
      <SectionHeading>Quando te avisamos, e onde.</SectionHeading>
      <hosted.WorkPreferences parte="notificacoes" />
    </>
  );
}

function ConnectorsSection({ authed, serverUrl, onOpenWeb }: SectionContext) {
  return (
    <>
      <SectionHeading>Liga os teus serviços à Vebo — ela passa a poder usá-los nas conversas.</SectionHeading>
      <DesktopConnectorsPage authed={authed} serverUrl={serverUrl} onOpenWeb={onOpenWeb} />
    </>
  );
}

function WorkSection({ hosted, transport }: SectionContext) {
  return (
    <>
      <SectionHeading>Como o agente pede autorização, e o que fica guardado entre tarefas.</SectionHeading>
      <hosted.WorkPreferences />
      <div className="vb-def-bloco" data-definicao="vebowork.sessoes">
        {hosted.renderSavedSessions(transport)}
      </div>
    </>
  );
}

const sections: Record<string, ComponentType<SectionContext>> = {
  general: GeneralSection,
  personalization: PersonalizationSection,
  appearance: AppearanceSection,
  notifications: NotificationsSection,
  mcp: ConnectorsSection,
  vebowork: WorkSection,
  account: AccountSection,
  seguranca: SecuritySection,
  usage: UsageSection,
  data: DataSection,
  about: AboutSection,
  app: AppSection,
};

export function SettingsDialog({
  open,
  section = 'general',
  onClose,
  serverUrl,
  token,
  user,
  hasPassword,
  emailVerified,
  onUnauthorized,
  onOpenWeb,
  onOpenConversation,
  atualizacoes,
  hosted,
}: SettingsDialogProps) {
  const [active, setActive] = useState(section);
  const [wanted, setWanted] = useState(false);
  const authed = useMemo(() => makeAuthedFetch(serverUrl, token), [serverUrl, token]);
  const transport = useMemo(
    () => hosted.extendTransport(new DesktopTransport(serverUrl, token, onUnauthorized)),
    [hosted, serverUrl, token, onUnauthorized],
  );
  const data = useAccountData({ authed, wanted, onUnauthorized });
  // One function for the dialog's life, so that a host passing a new one at each render does not
  // redraw the sections that keep it (the connectors' catalogue among them).
  const latestOpenWeb = useRef(onOpenWeb);
  latestOpenWeb.current = onOpenWeb;
  const openWeb = useCallback((path: string) => latestOpenWeb.current(path), []);
  const [codePreferences, setCodePreferences] = useState<CodePreferences>(hosted.readCodePreferences);
  const { setMessage } = data;

  useEffect(() => {
    if (!open) return;
    setActive(section);
    setWanted(true);
  }, [open, section]);

  const changeCodePreferences = useCallback(
    (patch: Partial<CodePreferences>) => {
      const next = { ...codePreferences, ...patch };
      if (hosted.saveCodePreferences(next)) {
        setCodePreferences(next);
        setMessage({ error: false, text: 'Preferência guardada. Aplicada quando voltares a abrir o Code.' });
      } else {
        setMessage({ error: true, text: 'Não foi possível guardar neste dispositivo.' });
      }
    },
    [codePreferences, hosted, setMessage],
  );

  const context: SectionContext = {
    data,
    authed,
    serverUrl,
    user,
    hasPassword,
    emailVerified,
    onUnauthorized,
    onOpenWeb: openWeb,
    openConversation: (id) => {
      onClose();
      onOpenConversation(id);
    },
    hosted,
    transport,
    atualizacoes: atualizacoes ?? updateManager(appVersion),
    codePreferences,
    changeCodePreferences,
  };
  const Section = sections[active] ?? GeneralSection;

  return (
    <SettingsFrame
      open={open}
      active={active}
      items={settingsNavItems}
      onSelect={(id) => {
        setActive(id);
        setMessage(null);
      }}
      onClose={onClose}
      footer={
        <>
          VeboChat <span className="vb-version-number">{appVersion}</span>
        </>
      }
      actions={<SaveBar data={data} />}
    >
      {/* Sections read what they show each time they are shown, so a closed dialog holds none. */}
      {open ? (
        <TransportProvider transport={transport}>
          <Section key={active} {...context} />
        </TransportProvider>
      ) : null}
      {data.loading ? (
        <p className="vb-preferences-note" role="status">
          A carregar as preferências da conta…
        </p>
      ) : null}
      {data.loadFailed ? (
        <div className="vb-settings-load-error" role="alert">
          <p>Não foi possível carregar as preferências da conta.</p>
          <button type="button" className="vb-settings-secondary" onClick={data.retry}>
            Tentar novamente
          </button>
        </div>
      ) : null}
      {data.message ? (
        data.message.error ? (
          <p className="vb-settings-pw-err" role="alert">
            {data.message.text}
          </p>
        ) : (
          <p className="vb-preferences-saved" role="status">
            <Check size={14} aria-hidden="true" />
            {data.message.text}
          </p>
        )
      ) : null}
    </SettingsFrame>
  );
}
