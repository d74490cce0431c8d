import { formatFileSize } from '../../app/ui/media-types';
import { codeNative } from '../native';

const memoryFiles = ['VEBO.md', 'AGENTS.md', 'CLAUDE.md'];
const memoryLimit = 12_000;
// Only the start of the file is read: enough bytes for memoryLimit characters in any script
// (at most four bytes each) and more, so a file cut here is always longer than the limit.
const memoryBytes = memoryLimit * 4 + 4;

// The instructions the user keeps in the project: the first of the memory files with text.
export async function readProjectMemory(root: string): Promise<string | null> {
  for (const name of memoryFiles) {
    let part;
    try {
      part = await codeNative.readFilePart(root, name, { maxBytes: memoryBytes });
    } catch {
      continue;
    }
    const { text } = part;
    if (text.trim() === '') continue;
    const kept = text.length > memoryLimit ? `${text.slice(0, memoryLimit)}\n…` : text;
    const note = part.cut ? `\n(${name} tem ${formatFileSize(part.size)}: só se leu o início.)` : '';
    return `(de ${name})\n${kept}${note}`;
  }
  return null;
}
