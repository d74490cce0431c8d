import { describe, expect, it } from 'vitest';
import { fakeProject, projectRoot } from '../../test/fake-project';
import { buildCodePrompt, codePlatform } from './code-prompt';
import { readProjectMemory } from './memory';
import { frontMatterDescription, listSkills, readBuiltInSkill, skillsSection } from './skills';

const skill = (description?: string) => (description === undefined ? '# sem front matter\n' : `---\nname: x\ndescription: ${description}\n---\n# Corpo\n`);

describe('project memory', () => {
  it('takes the first memory file with text, introduced by its name', async () => {
    fakeProject({ 'VEBO.md': '  \n', 'AGENTS.md': 'Usa pnpm.\n', 'CLAUDE.md': 'outra' });
    expect(await readProjectMemory(projectRoot)).toBe('(de AGENTS.md)\nUsa pnpm.\n');
  });

  it('cuts a long memory and has none without files', async () => {
    fakeProject({ 'CLAUDE.md': 'a'.repeat(12_001) });
    expect(await readProjectMemory(projectRoot)).toBe(`(de CLAUDE.md)\n${'a'.repeat(12_000)}\n…`);
    fakeProject();
    expect(await readProjectMemory(projectRoot)).toBeNull();
  });

  it('reads only the start of a large memory file and says so', async () => {
    const project = fakeProject({ 'VEBO.md': `Regras: ${'á'.repeat(100_000)}` });
    const memory = await readProjectMemory(projectRoot);
    expect(memory).toBe(`(de VEBO.md)\nRegras: ${'á'.repeat(12_000 - 8)}\n…\n(VEBO.md tem 195 KB: só se leu o início.)`);
    expect(project.bridge.callsTo('code_read_file')[0]).toMatchObject({ path: 'VEBO.md', maxBytes: 48_004 });
  });
});

describe('skills', () => {
  it('lists project skills once, the first folder winning, then the built-in one', async () => {
    fakeProject({
      '.vebo/skills/x/SKILL.md': skill('"Faz x."'),
      '.vebo/skills/sem/README.md': 'nada',
      '.claude/skills/x/SKILL.md': skill('outra x'),
      '.claude/skills/y/SKILL.md': skill(),
    });
    const skills = await listSkills(projectRoot);
    expect(skills.map((s) => [s.nome, s.descricao, s.caminho])).toEqual([
      ['x', 'Faz x.', '.vebo/skills/x/SKILL.md'],
      ['y', 'skill y', '.claude/skills/y/SKILL.md'],
      ['apple-design', frontMatterDescription(readBuiltInSkill('vebo:skills/apple-design/SKILL.md')!), 'vebo:skills/apple-design/SKILL.md'],
    ]);
    expect(skillsSection(skills).split('\n')[1]).toBe('- x: Faz x. (.vebo/skills/x/SKILL.md)');
    expect(skillsSection([])).toBe('');
  });

  it('lets a project skill named apple-design replace the built-in one', async () => {
    fakeProject({ '.claude/skills/apple-design/SKILL.md': skill("'Nossa.'") });
    expect(await listSkills(projectRoot)).toEqual([{ nome: 'apple-design', descricao: 'Nossa.', caminho: '.claude/skills/apple-design/SKILL.md' }]);
  });

  it('keeps the built-in document in the skill form and reads only its virtual path', () => {
    const document = readBuiltInSkill('vebo:skills/apple-design/SKILL.md')!;
    expect(document).toMatch(/^---\nname: apple-design\ndescription: /);
    expect(document.match(/^## \d+\. /gm)).toHaveLength(17);
    expect(document).toContain('## Quick Reference\n\n| Need | Technique | Concrete value |');
    expect(readBuiltInSkill('vebo:skills/outra/SKILL.md')).toBeNull();
    expect(readBuiltInSkill('skills/apple-design/SKILL.md')).toBeNull();
  });
});

describe('buildCodePrompt', () => {
  const tools = (...names: string[]) => names.map((name) => ({ name }));
  const environment = { cwd: '/p', modelLabel: 'Vebo Ruvel 1', platform: codePlatform };

  it('writes the environment, the tools and the memory and skills blocks', () => {
    const text = buildCodePrompt({ ...environment, memory: '  (de VEBO.md)\nTestes com make.  ', projectContext: 'SKILLS…\n' }, tools('read_file', 'bash'));
    expect(text).toContain('\n\nAmbiente:\n- Diretório de trabalho: /p\n- Sistema: linux\n- As ferramentas estão confinadas a este projeto (não saem da raiz).\n\nFerramentas: read_file, bash\n\nComo trabalhas:\n- ');
    expect(text).toContain('Vebo Ruvel 1');
    expect(text.endsWith('\n\nMemória (instruções da pessoa para este projeto — segue-as):\n(de VEBO.md)\nTestes com make.\n\nContexto do projeto:\nSKILLS…')).toBe(true);
  });

  it('keeps the rules of tools that are not offered out', () => {
    const withAll = buildCodePrompt(environment, tools('read_file', 'update_plan', 'task', 'spawn_agents', 'verify', 'ver_pagina'));
    const without = buildCodePrompt({ ...environment, platform: '' }, []);
    expect(withAll).toContain('subagentes');
    expect(withAll).toContain('ver_pagina');
    expect(without).not.toContain('subagentes');
    expect(without).not.toContain('update_plan');
    expect(without).toContain('Ferramentas: (nenhuma)');
    expect(without).toContain('- Sistema: desconhecido');
    expect(without).toContain('erros, testes, medidas');
    expect(without).not.toContain('Memória');
  });
});
