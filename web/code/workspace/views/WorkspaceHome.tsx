import { Folder } from 'lucide-react';
import { folderName } from '../labels';

const starters = [
  { label: 'Conhecer o projeto', text: 'Analisa a estrutura deste projeto e explica os pontos principais.' },
  { label: 'Encontrar um problema', text: 'Analisa este projeto e identifica os problemas mais importantes. Apresenta um plano antes de editar.' },
  { label: 'Rever e testar', text: 'Revê as alterações do projeto, identifica riscos e corre os testes adequados.' },
];

export function WorkspaceHome({ userName, folder, onPick, onStarter }: { userName: string | null; folder: string | null; onPick(): void; onStarter(text: string): void }) {
  const first = (userName ?? '').trim().split(/\s+/)[0] ?? '';
  return (
    <div className="vb-code-home">
      <h1>{first !== '' ? `O que vamos construir, ${first}?` : 'O que vamos construir?'}</h1>
      <button type="button" className="vb-code-folder-button" title={folder ?? 'Escolher a pasta do projeto'} onClick={onPick}>
        <Folder size={14} aria-hidden="true" /> {folder ? folderName(folder) : 'Escolher pasta'}
      </button>
      <div className="vb-code-starters">
        {starters.map((starter) => (
          <button key={starter.label} type="button" className="vb-code-starter" onClick={() => onStarter(starter.text)}>
            {starter.label}
          </button>
        ))}
      </div>
    </div>
  );
}
