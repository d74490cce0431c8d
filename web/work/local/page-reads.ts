// The task's reads of the page: what the model sees of each, the last one (which an action needs),
// and the trimming that keeps only the two newest whole in the conversation.
import type { AgentMessage } from '../../agent/types';
import type { Observation } from './observation';
import { redactPaymentData } from './redact';

export const staleReadText = 'Observação antiga omitida; usa apenas a mais recente.';

interface ViewElement {
  id: number;
  kind: string;
  label: string;
  type?: string;
  href?: string;
  inView?: false;
}

function notesOf(observation: Observation): string[] {
  const notes: string[] = [];
  const { y, height, viewport } = observation.scroll;
  if (observation.payment) notes.push('Página com formulário de pagamento: cliques bloqueados; o utilizador conclui.');
  if (observation.hiddenSecrets !== 0) {
    notes.push(`${observation.hiddenSecrets} campo(s) sensível(eis) ocultado(s): o utilizador preenche-os diretamente.`);
  }
  if (height !== 0 && y + viewport < height - 8) notes.push('Há mais conteúdo abaixo (work_scroll).');
  if (y > 8) notes.push('Há conteúdo acima (work_scroll up).');
  return notes;
}

// The compact JSON the model reads of one observation.
export function modelView(observation: Observation, number: number): string {
  const elements = observation.elements.map((element) => {
    const view: ViewElement = { id: element.id, kind: element.kind, label: redactPaymentData(element.label) };
    if (element.kind === 'field' && element.type !== '') view.type = element.type;
    if (element.kind !== 'field' && element.href !== '') view.href = element.href;
    if (!element.inView) view.inView = false;
    return view;
  });
  const notes = notesOf(observation);
  return JSON.stringify({
    observacao: number,
    url: observation.url,
    title: redactPaymentData(observation.title),
    text: redactPaymentData(observation.text),
    elements,
    ...(notes.length > 0 ? { notes } : {}),
  });
}

export class PageReads {
  private count = 0;
  // Set by every read, taken by every action that passes its first checks.
  last: Observation | null = null;
  private kept: { output: string; summary: string }[] = [];
  // Outputs that no longer stay whole, with the summary that replaces them.
  private readonly stale = new Map<string, string>();

  record(observation: Observation): string {
    const number = ++this.count;
    this.last = observation;
    const output = modelView(observation, number);
    const title = redactPaymentData(observation.title);
    this.kept.push({ output, summary: JSON.stringify({ observacao: number, resumo: staleReadText, url: observation.url, title }) });
    if (this.kept.length > 2) {
      const old = this.kept.shift()!;
      this.stale.set(old.output, old.summary);
    }
    return output;
  }

  take(): Observation | null {
    const last = this.last;
    this.last = null;
    return last;
  }

  // Replaces the older reads in every tool message that still holds one.
  trim(messages: AgentMessage[]): void {
    if (this.stale.size === 0) return;
    for (const message of messages) {
      const summary = message.role === 'tool' ? this.stale.get(message.content) : undefined;
      if (summary !== undefined) message.content = summary;
    }
  }
}
