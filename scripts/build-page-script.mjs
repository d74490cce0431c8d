// Builds src/vebowork/browser-dom.json, the document the program embeds, from the page
// script's source: one member, `script`, pretty-printed with two-space indentation.
// The source is checked to parse as a function body first, so a broken script never
// reaches the build.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const source = readFileSync(join(root, 'src/vebowork/browser-dom.js'), 'utf8');

try {
  new Function(`${source};return _veboworkJSON;`);
} catch (error) {
  console.error(`browser-dom.js does not parse: ${error.message}`);
  process.exit(1);
}

writeFileSync(join(root, 'src/vebowork/browser-dom.json'), `${JSON.stringify({ script: source }, null, 2)}\n`);
