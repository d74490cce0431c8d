import {
  CodeXml,
  CookingPot,
  Dumbbell,
  FileText,
  GraduationCap,
  Lightbulb,
  ListTree,
  Mail,
  Newspaper,
  SpellCheck,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useState } from 'react';

export interface WelcomeSuggestion {
  icon: LucideIcon;
  title: string;
  prompt: string;
}

export const welcomeSuggestions: readonly WelcomeSuggestion[] = [
  { icon: Mail, title: 'Escrever um email', prompt: 'Ajuda-me a escrever um email profissional a adiar uma reunião para a próxima semana.' },
  { icon: CodeXml, title: 'Explicar código', prompt: 'Explica-me como funciona o async/await em JavaScript, com um exemplo simples.' },
  { icon: Lightbulb, title: 'Ter uma ideia', prompt: 'Dá-me três ideias criativas para um nome de uma app de produtividade.' },
  { icon: GraduationCap, title: 'Aprender algo', prompt: 'Explica-me a teoria da relatividade como se eu tivesse 12 anos.' },
  { icon: Newspaper, title: 'Notícias de hoje', prompt: 'Quais são as principais notícias de hoje em Portugal?' },
  { icon: Dumbbell, title: 'Plano de treino', prompt: 'Faz-me um plano de treino semanal simples para começar a correr.' },
  { icon: CookingPot, title: 'Receita rápida', prompt: 'Sugere-me um jantar rápido e saudável com o que costuma haver em casa.' },
  { icon: ListTree, title: 'Resumir um tema', prompt: 'Resume-me os pontos essenciais da Revolução Industrial em 5 tópicos.' },
  { icon: SpellCheck, title: 'Rever um texto', prompt: 'Corrige a ortografia e melhora a clareza deste texto:\n\n' },
  { icon: FileText, title: 'Criar um documento', prompt: 'Cria-me um PDF com um guia de boas práticas para reuniões eficazes.' },
];

// Four of the suggestions, picked by a uniform shuffle.
export function pickSuggestions(random: () => number = Math.random): WelcomeSuggestion[] {
  const all = [...welcomeSuggestions];
  for (let i = all.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [all[i], all[j]] = [all[j], all[i]];
  }
  return all.slice(0, 4);
}

// The first four until mounted, so the first paint is stable; then a fresh pick.
export function SuggestionChips({ onPick }: { onPick(prompt: string): void }) {
  const [shown, setShown] = useState(() => welcomeSuggestions.slice(0, 4));
  useEffect(() => setShown(pickSuggestions()), []);
  return (
    <div className="vb-chips vb-sugestoes" role="group" aria-label="Sugestões">
      {shown.map(({ icon: Icon, title, prompt }) => (
        <button key={title} type="button" className="vb-chip" onClick={() => onPick(prompt)}>
          <Icon size={16} aria-hidden />
          <span>{title}</span>
        </button>
      ))}
    </div>
  );
}
