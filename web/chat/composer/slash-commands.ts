// Prompt templates that a leading "/" offers in the composer.
export interface SlashCommand {
  cmd: string;
  label: string;
  template: string;
}

export const slashCommands: readonly SlashCommand[] = [
  { cmd: '/resumir', label: 'Resumir um texto', template: 'Resume o seguinte texto nos pontos essenciais:\n\n' },
  { cmd: '/traduzir', label: 'Traduzir', template: 'Traduz para inglês o seguinte texto:\n\n' },
  {
    cmd: '/corrigir',
    label: 'Corrigir a escrita',
    template: 'Corrige a ortografia e a gramática deste texto, mantendo o tom:\n\n',
  },
  {
    cmd: '/explicar',
    label: 'Explicar de forma simples',
    template: 'Explica de forma simples, como se eu não soubesse nada do assunto: ',
  },
  { cmd: '/email', label: 'Escrever um email', template: 'Escreve um email profissional em português sobre: ' },
  { cmd: '/ideias', label: 'Gerar ideias', template: 'Dá-me 5 ideias criativas para: ' },
];

const longestTyped = 24;

// The text if it could still become a command (a short, single-line "/…"), else "": all that the
// slash menu needs from a draft, found without scanning a long one.
export function slashCandidate(text: string): string {
  return text.length > longestTyped || !text.startsWith('/') || text.includes('\n') ? '' : text;
}

// The commands that the typed text can still become.
export function slashMatches(text: string): SlashCommand[] {
  const typed = slashCandidate(text).toLowerCase();
  return typed ? slashCommands.filter((command) => command.cmd.startsWith(typed)) : [];
}
