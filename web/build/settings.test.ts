import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { readVersion } from './settings.ts';

describe('readVersion', () => {
  const folder = mkdtempSync(join(tmpdir(), 'vebo-version-'));
  const file = (name: string, content: object) => {
    const path = join(folder, name);
    writeFileSync(path, JSON.stringify(content));
    return path;
  };

  it.each([
    ['the same version in both', { version: '1.2.3' }, { version: '1.2.3' }, '1.2.3'],
    ['a package behind the manifest', { version: '1.2.3' }, { version: '1.2.2' }, /differs from the manifest's 1\.2\.3/],
    ['a manifest without a version', {}, { version: '1.2.3' }, /version is missing/],
  ])('%s', (_name, manifest, npmPackage, expected) => {
    const read = () => readVersion(file('manifest.json', manifest), file('package.json', npmPackage));
    if (typeof expected === 'string') expect(read()).toBe(expected);
    else expect(read).toThrow(expected);
  });
});
