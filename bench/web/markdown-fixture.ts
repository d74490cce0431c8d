// A long assistant reply of about 100 KB: headings, prose with inline marks, links and citations,
// lists, tables, code in several languages, and inline and display mathematics. `variant` changes
// every formula and code block, so each render is a first render (no cache of either side helps).
const languages = ['python', 'typescript', 'json', 'bash', 'rust'];

function section(i: number, variant: number): string {
  const v = `${variant}_${i}`;
  const code: Record<string, string> = {
    python: `def passo_${v}(x: int) -> int:\n    total = sum(range(x))\n    return total * ${i} + ${variant}`,
    typescript: `export function passo_${v}(itens: number[]): number {\n  return itens.reduce((a, b) => a + b, ${i});\n}`,
    json: `{ "passo": "${v}", "valores": [${i}, ${variant}, 3], "ativo": true }`,
    bash: `for f in dados_${v}/*.csv; do\n  wc -l "$f" >> contagem_${i}.txt\ndone`,
    rust: `fn passo_${v}(x: u64) -> u64 {\n    (0..x).map(|n| n * ${i}).sum()\n}`,
  };
  const language = languages[i % languages.length];
  return [
    `## Secção ${i}: análise do caso ${variant}`,
    `Neste passo vemos **resultados importantes** e _observações_ sobre o \`modulo_${i}\`, com uma ligação para ` +
      `[a documentação](https://docs.example/passo/${i}) e uma fonte [${(i % 9) + 1}]. A variável $x_{${v}}^2 + y_${i}$ ` +
      `cresce com $\\alpha_{${i}} t$, enquanto ~~o valor antigo~~ deixa de contar. Mais texto de enchimento para que a ` +
      `resposta pareça prosa real, com frases longas que se estendem por várias linhas no ecrã do leitor.`,
    `- primeiro ponto do passo ${i} com **ênfase**\n- segundo ponto com \`código\`\n  - um sub-ponto aninhado\n- [x] tarefa feita\n- [ ] tarefa por fazer`,
    `| Coluna | Valor | Nota |\n|:--|--:|:-:|\n| a_${i} | ${i * 3} | ok |\n| b_${i} | ${variant} | $z_${i}$ |\n| c | 7 | **forte** |`,
    `$$\n\\int_0^{${i}} x^{${variant % 7 + 2}}\\,dx = \\frac{${i}^{${variant % 7 + 3}}}{${variant % 7 + 3}}\n$$`,
    '```' + `${language}\n${code[language]}\n` + '```',
    `> Uma nota citada sobre o passo ${i}, com *itálico* e uma ligação https://exemplo.example/${v}.`,
  ].join('\n\n');
}

export function longReply(variant: number, bytes = 100_000): string {
  const sections: string[] = [];
  let size = 0;
  for (let i = 1; size < bytes; i++) {
    const next = section(i, variant);
    sections.push(next);
    size += new TextEncoder().encode(next).length + 2;
  }
  return sections.join('\n\n');
}
