import { useEffect, useState } from 'react';
import { mainCloseAction, type MainCloseAction } from '../../desktop/main-close';
import { isMacPlatform } from '../../platform';
import { UpdateSettingsBlock } from '../../update/UpdateSettingsBlock';
import { SelectMenu } from '../../ui/SelectMenu';
import { appVersion } from '../../version';
import { Block, PreferenceRow, SectionHeading, ValueRow } from '../rows';
import type { SectionContext } from './section-context';

const brandOptions = [
  { value: 'ruvel', label: 'Vebo Ruvel 1' },
  { value: 'lirvo', label: 'Vebo Lirvo 1' },
  { value: 'zelto', label: 'Vebo Zelto 2' },
] as const;

const effortOptions = [
  { value: 'low', label: 'Rápido' },
  { value: 'medium', label: 'Equilibrado' },
  { value: 'high', label: 'Profundo' },
  { value: 'max', label: 'Máximo' },
] as const;

// The keys as this system takes them: the Mac's Command, elsewhere Control.
function shortcuts(mac: boolean): [string, string][] {
  return [
    ['Abrir definições', mac ? '⌘ / Ctrl + ,' : 'Ctrl + ,'],
    ['Fechar painel ou menu', 'Esc'],
    ['Mostrar ou esconder a app', mac ? '⌘ / Ctrl + Shift + Espaço' : 'Ctrl + Shift + Espaço'],
    ['Nova linha no chat', 'Shift + Enter'],
  ];
}

export function AppSection({ codePreferences: code, changeCodePreferences: change, atualizacoes, onOpenWeb }: SectionContext) {
  const mac = isMacPlatform();
  return (
    <>
      <SectionHeading>{mac ? 'O VeboChat para Mac e Windows.' : 'O VeboChat para Linux.'}</SectionHeading>
      <div className="vb-preference-rows">
        <Block definicao="app.vebo-code" title="Vebo Code" description="Como começam os espaços de programação novos.">
          <PreferenceRow title="Modelo inicial" description="Continua a poder mudar durante o trabalho.">
            <SelectMenu label="Modelo inicial" value={code.brand} options={brandOptions} onChange={(brand) => change({ brand })} />
          </PreferenceRow>
          <PreferenceRow title="Nível de raciocínio" description="O valor inicial quando abres o Code.">
            <SelectMenu label="Nível de raciocínio" value={code.effort} options={effortOptions} onChange={(effort) => change({ effort })} />
          </PreferenceRow>
          <p className="vb-def-nota">Os comandos pedem sempre aprovação; as edições de ficheiros pedem ao iniciar.</p>
        </Block>
        <Block definicao="app.atalhos" title="Atalhos de teclado" description="O atalho global pode estar ocupado por outra aplicação.">
          {shortcuts(mac).map(([title, keys]) => (
            <ValueRow key={title} title={title} value={keys} />
          ))}
        </Block>
        <Block
          definicao="app.atualizacoes"
          title="Atualizações"
          description={`Tens a ${appVersion}. A app procura versões novas sozinha e avisa-te.`}
        >
          <UpdateSettingsBlock gestor={atualizacoes} onAbrirDescargas={() => onOpenWeb('/descarregar')} />
        </Block>
        <CloseRow mac={mac} />
      </div>
    </>
  );
}

// What closing the window does: on the Mac it stays open; elsewhere it hides while the desktop
// shows the application's icon, and quits without one.
const closeTexts: Record<MainCloseAction | 'mac', { description: string; value: string }> = {
  mac: {
    description: 'As tarefas continuam em segundo plano. Para sair de vez, usa «Sair» no menu da aplicação.',
    value: 'Continua aberta',
  },
  hide: {
    description: 'As tarefas continuam em segundo plano. Para sair de vez, usa «Sair» no menu do ícone da aplicação ou Ctrl+Q.',
    value: 'Continua aberta',
  },
  quit: {
    description:
      'Este ambiente de trabalho não mostra o ícone da aplicação junto ao relógio, que a traria de volta: fechar a janela sai do VeboChat e para as tarefas em curso.',
    value: 'Sai da aplicação',
  },
};

// Off the Mac the row waits for the desktop's answer.
function CloseRow({ mac }: { mac: boolean }) {
  const [action, setAction] = useState<MainCloseAction | null>(null);
  useEffect(() => {
    if (mac) return;
    let current = true;
    void mainCloseAction().then((answer) => current && setAction(answer));
    return () => {
      current = false;
    };
  }, [mac]);
  const kind = mac ? 'mac' : action;
  if (!kind) return null;
  const { description, value } = closeTexts[kind];
  return <ValueRow definicao="app.janela" title="Ao fechar a janela" description={description} value={value} />;
}
