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
import { useEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { BrandSymbol } from '../../app/brand-marks';
import { useOneLineSuggestions } from '../../app/ui/use-one-line-suggestions';
import { TaskTemplateChips, type ChatMode, type ChatWork } from '../work-seam';
import { greetingFor } from './chat-options';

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

// The hour of the day for the greeting, taken once the screen is mounted.
export function useHourOfDay(): number | null {
  const [hour, setHour] = useState<number | null>(null);
  useEffect(() => setHour(new Date().getHours()), []);
  return hour;
}

// The welcome's greeting by name and hour, and its ref, through which the suggestion strips are
// cut to their first row when `oneLine` is on.
export function useWelcome(name: string | null | undefined, oneLine: boolean) {
  const hour = useHourOfDay();
  const welcomeRef = useRef<HTMLDivElement>(null);
  useOneLineSuggestions(welcomeRef, oneLine);
  return { welcomeRef, greeting: greetingFor(name, hour) };
}

// The support address of the help welcome.
export const supportEmail = 'suporte@vebochat.pt';

export interface WelcomeProps {
  welcomeRef: RefObject<HTMLDivElement | null>;
  mode: ChatMode;
  greeting: string;
  // The composer sits inside the welcome, between its texts and its suggestions.
  composer: ReactNode;
  onPickSuggestion(prompt: string): void;
  imageModelAvailable: boolean;
  work: Pick<ChatWork, 'flags' | 'processor'>;
}

// What an empty conversation shows, by mode: a greeting, the composer and ways to begin.
export function Welcome({ welcomeRef, mode, greeting, composer, onPickSuggestion, imageModelAvailable, work }: WelcomeProps) {
  return (
    <div ref={welcomeRef} className="vb-welcome" data-modo={mode}>
      <BrandSymbol size={56} />
      <h1 className="vb-welcome-title">{mode === 'help' ? 'Como podemos ajudar?' : greeting}</h1>
      <p className="vb-welcome-sub">
        {mode === 'work'
          ? 'Pede aqui. Acompanha e aprova na conversa.'
          : mode === 'help'
            ? 'Pergunta à Vebo sobre a app ou fala com a nossa equipa.'
            : 'O que vamos criar hoje?'}
      </p>
      {mode === 'help' && (
        <a className="vb-help" href={`mailto:${supportEmail}`}>
          Contactar a equipa por email ↗
        </a>
      )}
      {composer}
      {mode === 'chat' && <SuggestionChips onPick={onPickSuggestion} />}
      {mode === 'work' && (
        <>
          <TaskTemplateChips comImagens={imageModelAvailable} />
          <details className="vb-aviso-work vb-work-disclosure">
            <summary>Corre na cloud, com confirmações antes de agir</summary>
            <p>
              {work.flags.semSite ? 'Pesquisa, documentos, ficheiros e um browser na cloud.' : 'Um browser na cloud.'}{' '}
              {work.processor
                ? `As páginas são enviadas a ${work.processor.model} (${work.processor.base}) · fornecedores: ${work.processor.providers.join(', ')}. `
                : 'As páginas são enviadas ao modelo. '}
              Não tem acesso às contas ou ficheiros do teu PC.
            </p>
          </details>
        </>
      )}
    </div>
  );
}
