#!/usr/bin/env node
// Checks that the native code's #include lines point inward:
//
//   src/host  <-  src/base  <-  src/token, src/code, src/pagina, src/preview, src/vebowork  <-  src/lib
//
// src/host/gtk implements src/host and is included only by src/lib (start-up); the feature
// folders never include one another. A library that one folder wraps stays behind it,
// through our own headers too: the toolkits (GTK, WebKit, the indicator, the shortcut, X11)
// behind src/host/gtk, libsecret behind src/token, libcurl, libsodium and libarchive behind
// src/host. Prints each wrong include and exits 1 when there is one.
//
// Headers of every spelling are read (.h as well as .hpp), and an include in angle brackets
// that names a file below src/ counts as ours: src/ is an include folder, so the compiler
// finds <lib/…> there just as it finds "lib/…".
//
// Usage: check-includes.mjs [folder holding src/]   (the checkout by default)
import { readdirSync, readFileSync, existsSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = process.argv[2] ?? join(fileURLToPath(import.meta.url), '..', '..');
const src = join(root, 'src');

// The folders of src/ each folder may include.
const mayInclude = {
  host: ['host'],
  'host/gtk': ['host', 'host/gtk'],
  base: ['host', 'base'],
  token: ['host', 'base', 'token'],
  code: ['host', 'base', 'code'],
  pagina: ['host', 'base', 'pagina'],
  preview: ['host', 'base', 'preview'],
  vebowork: ['host', 'base', 'vebowork'],
  lib: ['host', 'host/gtk', 'base', 'token', 'code', 'pagina', 'preview', 'vebowork', 'lib'],
};

// System headers that only one folder (and what lies below it) may reach.
const wrapped = [
  {
    folder: 'host/gtk',
    what: 'the desktop toolkits',
    header: /^(gtk|gdk|gdk-pixbuf|webkit2|jsc|libsoup|libayatana-appindicator|X11)\/|^keybinder\.h$/,
  },
  { folder: 'token', what: 'libsecret', header: /^libsecret\// },
  { folder: 'host', what: 'libcurl, libsodium and libarchive', header: /^(curl\/|sodium\.h$|archive(_entry)?\.h$)/ },
];

// Generated at build time from config/ and the page script; any folder may read them.
const generated = /^generated\//;

function sources(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(c|cc|cpp|cxx|h|hh|hpp|hxx|ipp|inl)$/.test(entry.name) ? [path] : [];
  });
}

const folderOf = (file) => {
  const rel = relative(src, file);
  return rel.startsWith('host/gtk/') ? 'host/gtk' : rel.split('/')[0];
};
const within = (folder, owner) => folder === owner || folder.startsWith(owner + '/');

function includes(file) {
  return readFileSync(file, 'utf8')
    .split('\n')
    .map((text, index) => ({ line: index + 1, match: /^\s*#\s*include\s*([<"])([^>"]+)[>"]/.exec(text) }))
    .filter(({ match }) => match)
    .map(({ line, match }) => ({
      line,
      name: match[2],
      spelled: match[1] === '"' ? `"${match[2]}"` : `<${match[2]}>`,
      ours: match[1] === '"' || existsSync(join(src, match[2])),
    }));
}

const files = sources(src);
const parsed = new Map(files.map((file) => [file, includes(file)]));

// Every system header a file reaches through our headers, with the chain that leads there.
const reachCache = new Map();
function reach(file, seen = new Set()) {
  if (reachCache.has(file)) return reachCache.get(file);
  seen.add(file);
  const found = new Map();
  for (const inc of parsed.get(file) ?? []) {
    if (!inc.ours) {
      if (!found.has(inc.name)) found.set(inc.name, []);
      continue;
    }
    const target = join(src, inc.name);
    if (!parsed.has(target) || seen.has(target)) continue;
    for (const [header, chain] of reach(target, seen)) {
      if (!found.has(header)) found.set(header, [inc.name, ...chain]);
    }
  }
  reachCache.set(file, found);
  return found;
}

const problems = [];
for (const file of files) {
  const rel = relative(root, file);
  const folder = folderOf(file);
  const allowed = mayInclude[folder];
  if (!allowed) {
    problems.push(`${rel}: folder src/${folder} has no place in the layering (add it to ${relative(root, fileURLToPath(import.meta.url))})`);
    continue;
  }
  for (const inc of parsed.get(file)) {
    if (!inc.ours || generated.test(inc.name)) continue;
    if (!existsSync(join(src, inc.name))) {
      problems.push(`${rel}:${inc.line}: ${inc.spelled} is not a path below src/`);
      continue;
    }
    const target = folderOf(join(src, inc.name));
    if (!allowed.includes(target)) {
      problems.push(`${rel}:${inc.line}: includes ${inc.spelled}, but src/${folder} may include only ${allowed.map((f) => 'src/' + f).join(', ')}`);
    }
  }
  for (const [header, chain] of reach(file)) {
    for (const rule of wrapped) {
      if (rule.header.test(header) && !within(folder, rule.folder)) {
        const first = parsed.get(file).find((inc) => inc.name === (chain[0] ?? header));
        const via = chain.length ? ` through "${chain.join('" → "')}"` : '';
        problems.push(`${rel}:${first.line}: reaches <${header}>${via}, but only src/${rule.folder} may use ${rule.what}`);
      }
    }
  }
}

if (problems.length) {
  console.error(problems.join('\n'));
  console.error(`${problems.length} include(s) point the wrong way.`);
  process.exit(1);
}
console.log(`Includes point inward (${files.length} files under src/).`);
