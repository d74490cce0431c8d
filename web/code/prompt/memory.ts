import { codeNative } from '../native';

const memoryFiles = ['VEBO.md', 'AGENTS.md', 'CLAUDE.md'];
const memoryLimit = 12_000;

// The instructions the user keeps in the project: the first of the memory files with text.
export async function readProjectMemory(root: string): Promise<string | null> {
  for (const name of memoryFiles) {
    let text: string;
    try {
      text = await codeNative.readFile(root, name);
    } catch {
      continue;
    }
    if (text.trim() === '') continue;
    const kept = text.length > memoryLimit ? `${text.slice(0, memoryLimit)}\n…` : text;
    return `(de ${name})\n${kept}`;
  }
  return null;
}
