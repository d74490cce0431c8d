// The tree of a list block: nesting comes from indentation, and a change between ordered and
// unordered markers at the same depth starts a new list.
import { maxListDepth } from './bounds';

export interface ListItem {
  text: string[];
  children: ListNode[];
}

export interface ListNode {
  ordered: boolean;
  start: number;
  items: ListItem[];
}

const itemPattern = /^([ \t]*)([-*+]|\d+[.)])\s+(.*)$/;

function indentation(lead: string): number {
  let width = 0;
  for (const ch of lead) width += ch === '\t' ? 4 : 1;
  return width;
}

export function parseList(source: string): ListNode[] {
  const roots: ListNode[] = [];
  const open: { list: ListNode; indent: number }[] = [];
  const innermost = () => open[open.length - 1];

  const startList = (ordered: boolean, start: number, indent: number) => {
    const list: ListNode = { ordered, start, items: [] };
    const parent = innermost()?.list.items.at(-1);
    if (parent) parent.children.push(list);
    else roots.push(list);
    open.push({ list, indent });
  };

  for (const line of source.split('\n')) {
    const match = itemPattern.exec(line);
    if (!match) {
      const text = line.trim();
      const item = innermost()?.list.items.at(-1);
      if (item && text !== '') item.text.push(text);
      continue;
    }
    const indent = indentation(match[1]);
    const ordered = /\d/.test(match[2]);
    const start = ordered ? parseInt(match[2], 10) : 1;
    while (open.length > 1 && indent < innermost().indent - 1) open.pop();
    // Past the deepest level laid out, deeper items join the deepest list.
    if (open.length === 0 || (indent >= innermost().indent + 2 && open.length < maxListDepth)) {
      startList(ordered, start, indent);
    } else if (innermost().list.ordered !== ordered) {
      open.pop();
      startList(ordered, start, indent);
    }
    innermost().list.items.push({ text: [match[3]], children: [] });
  }
  return roots;
}

// A task item: "[ ]" or "[x]" before the text.
export function taskOf(text: string): { feito: boolean; rest: string } | null {
  const match = /^\[([ xX])\]\s+([\s\S]*)$/.exec(text);
  return match ? { feito: match[1] !== ' ', rest: match[2] } : null;
}
