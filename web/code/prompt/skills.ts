// Skills: instruction documents that the agent reads on demand, from the project's skill folders
// and from the application itself.
import { codeNative } from '../native';
import appleDesign from './apple-design.md?raw';

export interface Skill {
  nome: string;
  descricao: string;
  caminho: string;
}

const builtIn: Record<string, string> = { 'apple-design': appleDesign };
const virtualPrefix = 'vebo:skills/';
const skillFolders = ['.vebo/skills', '.claude/skills'];
// Only the front matter is needed here; read_file reads the document when the skill is used.
const skillHeadBytes = 64 * 1024;

export function builtInSkillPath(name: string): string {
  return `${virtualPrefix}${name}/SKILL.md`;
}

// The built-in document of a virtual path, or null (then the path is an ordinary project path).
export function readBuiltInSkill(path: string): string | null {
  if (!path.startsWith(virtualPrefix)) return null;
  const name = path.slice(virtualPrefix.length).replace(/\/SKILL\.md$/, '');
  return Object.hasOwn(builtIn, name) ? builtIn[name] : null;
}

// The description in the document's front matter, without surrounding quotes; null without one.
export function frontMatterDescription(document: string): string | null {
  const front = /^---\n([\s\S]*?)\n---(?:\n|$)/.exec(document);
  if (!front) return null;
  const line = front[1].split('\n').find((l) => l.startsWith('description:'));
  if (line === undefined) return null;
  return line.slice('description:'.length).trim().replace(/^["']/, '').replace(/["']$/, '');
}

export async function listSkills(root: string): Promise<Skill[]> {
  const skills: Skill[] = [];
  const seen = new Set<string>();
  for (const folder of skillFolders) {
    let entries;
    try {
      entries = await codeNative.listDir(root, folder);
    } catch {
      continue;
    }
    for (const entry of entries) {
      if (!entry.is_dir || seen.has(entry.name)) continue;
      const caminho = `${folder}/${entry.name}/SKILL.md`;
      try {
        const { text: document } = await codeNative.readFilePart(root, caminho, { maxBytes: skillHeadBytes });
        skills.push({ nome: entry.name, descricao: frontMatterDescription(document) ?? `skill ${entry.name}`, caminho });
        seen.add(entry.name);
      } catch {
        // a folder without a readable SKILL.md is not a skill
      }
    }
  }
  for (const [name, document] of Object.entries(builtIn)) {
    if (!seen.has(name)) skills.push({ nome: name, descricao: frontMatterDescription(document) ?? name, caminho: builtInSkillPath(name) });
  }
  return skills;
}

export function skillsSection(skills: readonly Skill[]): string {
  if (skills.length === 0) return '';
  return [
    'SKILLS disponíveis — quando a tarefa corresponder à descrição de uma skill, lê PRIMEIRO o SKILL.md indicado com read_file e segue as instruções dela. Numa interface (página web, app, componente), a apple-design aplica-se sempre:',
    ...skills.map((skill) => `- ${skill.nome}: ${skill.descricao} (${skill.caminho})`),
  ].join('\n');
}
