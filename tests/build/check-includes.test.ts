import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

const checker = join(import.meta.dirname, '..', '..', 'scripts', 'check-includes.mjs');

// A small tree that points inward; each case adds one file to it.
const base: Record<string, string> = {
  'src/host/app.hpp': '#pragma once\n#include <string>\n',
  'src/host/gtk/toolkit.hpp': '#pragma once\n#include <gtk/gtk.h>\n',
  'src/host/gtk/shell.hpp': '#pragma once\n#include "host/app.hpp"\n',
  'src/host/gtk/shell.cpp': '#include "host/gtk/shell.hpp"\n#include "host/gtk/toolkit.hpp"\n',
  'src/lib/startup.hpp': '#pragma once\n#include "host/gtk/shell.hpp"\n',
  'src/code/files.cpp': '#include "host/app.hpp"\n#include <vector>\n',
};

let roots: string[] = [];
afterEach(() => {
  for (const root of roots) rmSync(root, { recursive: true, force: true });
  roots = [];
});

function check(extra: Record<string, string>) {
  const root = mkdtempSync(join(tmpdir(), 'includes-'));
  roots.push(root);
  for (const [path, text] of Object.entries({ ...base, ...extra })) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  const run = spawnSync(process.execPath, [checker, root], { encoding: 'utf8' });
  return { status: run.status, output: run.stdout + run.stderr };
}

describe('the native include check', () => {
  it('passes a tree whose includes point inward', () => {
    expect(check({})).toEqual({ status: 0, output: expect.stringContaining('Includes point inward') });
  });

  it.each([
    ['an angle-bracket include of an outer folder', 'src/code/run.cpp', '#include <lib/startup.hpp>\n', 'includes <lib/startup.hpp>'],
    ['a .h header that includes an outer folder', 'src/code/run.h', '#include "lib/startup.hpp"\n', 'src/code/run.h:1: includes "lib/startup.hpp"'],
    ['a .h header that reaches the toolkit through ours', 'src/code/view.h', '#include <host/gtk/toolkit.hpp>\n', 'reaches <gtk/gtk.h>'],
  ])('fails on %s', (_, path, text, message) => {
    const result = check({ [path]: text });
    expect(result.status).toBe(1);
    expect(result.output).toContain(message);
  });
});
