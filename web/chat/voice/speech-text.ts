// A reply's text made speakable: no reasoning, markers, code, mathematics, markup or addresses;
// headings, list items and table rows end as sentences so the voice pauses after them.
import { flattenGenerativeBlocks } from '../../render/generative';
import { normaliseThinking, stripThinking } from '../../render/reasoning-tags';
import { extractDocumentOffer, extractSuggestions } from '../assistant-text';

export function prepareSpeechText(text: string): string {
  const withoutReasoning = stripThinking(normaliseThinking(text).texto);
  const withoutMarkers = extractSuggestions(extractDocumentOffer(withoutReasoning).clean).clean;
  return markdownToSpeech(flattenGenerativeBlocks(withoutMarkers));
}

// Each fenced code block (to its closing fence, or to the end) becomes one line break.
function dropCodeBlocks(text: string): string {
  const out: string[] = [];
  let fence: string | null = null;
  for (const line of text.split('\n')) {
    if (fence !== null) {
      if (line.trim() === fence) fence = null;
      continue;
    }
    const opening = /^\s*(```|~~~)/.exec(line);
    if (opening) {
      fence = opening[1];
      out.push('');
      continue;
    }
    out.push(line);
  }
  return out.join('\n');
}

const wholeTextRules: [RegExp, string][] = [
  [/\$\$[\s\S]*?\$\$/g, ' '],
  [/\\\[[\s\S]*?\\\]/g, ' '],
  [/\\\([\s\S]*?\\\)/g, ' '],
  [/<\/?[a-z][^>\n]*>/gi, ' '],
  [/\[\[[^\n]*?\]\]/g, ' '],
];

const inlineRules: [RegExp, string][] = [
  [/!\[[^\]\n]*\]\([^)\n]*\)/g, ' '],
  [/\[([^\]\n]*)\]\([^)\n]*\)/g, '$1'],
  [/\[\d+(?:,\s*\d+)*\]/g, ''],
  [/<?https?:\/\/[^\s>)]+>?/g, ' '],
  [/`+([^`]*?)`+/g, '$1'],
  [/\*\*|__|~~/g, ''],
  [/(^|[^\p{L}\p{N}])([*_])([^*_\n]+?)\2(?![\p{L}\p{N}])/gu, '$1$3'],
  [/\p{Extended_Pictographic}|\p{Emoji_Modifier}|\uFE0F|\u200D/gu, ''],
  [/[ \t]{2,}/g, ' '],
  [/\s+([,.;:!?])/g, '$1'],
];

function cleanInline(line: string): string {
  let text = line;
  for (const [pattern, replacement] of inlineRules) text = text.replace(pattern, replacement);
  return text.trim();
}

const horizontalRule = /^(?:(?:-\s*){3,}|(?:\*\s*){3,}|(?:_\s*){3,})$/;
const tableSeparator = /^[\s:|-]+$/;
const heading = /^#{1,6}\s+(.*?)(?:\s+#+)?\s*$/;
const listItem = /^(?:[-*+]|\d{1,3}[.)])\s+(?:\[[ xX]\]\s*)?/;
const sentenceEnd = /[.!?…:;]$/;

function speakLine(raw: string): string | null {
  let line = raw.trim();
  if (line === '') return '';
  if (horizontalRule.test(line) || (line.includes('|') && tableSeparator.test(line))) return null;
  let marked = false;
  const titled = heading.exec(line);
  if (titled) {
    line = titled[1];
    marked = true;
  }
  line = line.replace(/^(?:>\s?)+/, '');
  if (listItem.test(line)) {
    line = line.replace(listItem, '');
    marked = true;
  }
  if (line.length > 1 && line.startsWith('|') && line.endsWith('|')) {
    line = line
      .slice(1, -1)
      .split('|')
      .map((cell) => cell.trim())
      .filter((cell) => cell !== '')
      .join(', ');
    marked = true;
  }
  line = cleanInline(line);
  if (line === '') return null;
  return marked && !sentenceEnd.test(line) ? `${line}.` : line;
}

export function markdownToSpeech(markdown: string): string {
  let text = dropCodeBlocks(markdown);
  for (const [pattern, replacement] of wholeTextRules) text = text.replace(pattern, replacement);
  const lines: string[] = [];
  for (const raw of text.split('\n')) {
    const spoken = speakLine(raw);
    if (spoken !== null) lines.push(spoken);
  }
  return lines.join('\n').replace(/\n{3,}/g, '\n\n').trim();
}
