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

const shortcuts: [string, string][] = [
  ['Abrir definições', '⌘ / Ctrl + ,'],
  ['Fechar painel ou menu', 'Esc'],
  ['Mostrar ou esconder a app', '⌘ / Ctrl + Shift + Espaço'],
  ['Nova linha no chat', 'Shift + Enter'],
];

export function AppSection({ codePreferences: code, changeCodePreferences: change, atualizacoes, onOpenWeb }: SectionContext) {
  return (
    <>
      <SectionHeading>O VeboChat para Mac e Windows.</SectionHeading>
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
          {shortcuts.map(([title, keys]) => (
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
        <ValueRow
          definicao="app.janela"
          title="Ao fechar a janela"
          description="As tarefas continuam em segundo plano. Para sair de vez, usa «Sair» no menu da aplicação."
          value="Continua aberta"
        />
      </div>
    </>
  );
}
