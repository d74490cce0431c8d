import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import { marca } from './web/app/marca.ts';
import { buildDefines, contentSecurityPolicy, readBuildSettings } from './web/build/settings.ts';

const settings = readBuildSettings();

// Modules that load on first use; each must come out as assets/<name>-<hash>.js beside the main
// module (they import React and the shared components from it by relative path).
const lazyModules = ['katex-preguicoso', 'copy-tex', 'realce-preguicoso', 'WorkTasksPanel'];

function moduleName(id: string | null | undefined): string | undefined {
  const file = id?.split(/[\\/]/).pop();
  return file?.replace(/\.[cm]?[jt]sx?$/, '');
}

// The index page names the brand images by their hashed paths, written by scripts/brand/render.sh.
function brandPaths(): Plugin {
  return {
    name: 'vebo-brand-paths',
    transformIndexHtml: {
      order: 'pre',
      handler: (html) =>
        html.replace(/%marca\.(\w+)%/g, (whole, key: string) => {
          const path = (marca as Record<string, string>)[key];
          if (!path) throw new Error(`index.html names an unknown brand image: ${whole}`);
          return path;
        }),
    },
  };
}

export default defineConfig({
  root: fileURLToPath(new URL('./web', import.meta.url)),
  publicDir: fileURLToPath(new URL('./web/public', import.meta.url)),
  plugins: [brandPaths(), react(), tailwindcss()],
  define: buildDefines(settings),
  server: { host: 'localhost', port: 5180, strictPort: true },
  preview: {
    host: 'localhost',
    port: 5181,
    headers: { 'Content-Security-Policy': contentSecurityPolicy(settings.serviceOrigin) },
  },
  build: {
    outDir: fileURLToPath(new URL('./dist', import.meta.url)),
    emptyOutDir: true,
    // The page runs in the system's WebKitGTK (2.50 or later); the browser tests use a current
    // Chromium. Both read light-dark(), style queries and @starting-style natively.
    cssTarget: ['safari18', 'chrome123'],
    // A script (the dictation worklet) keeps an address of its own: the page's policy runs none
    // from a data: address.
    assetsInlineLimit: (file) => (file.endsWith('.js') ? false : undefined),
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: (chunk) => {
          const name = moduleName(chunk.facadeModuleId);
          return name && lazyModules.includes(name) ? `assets/${name}-[hash].js` : 'assets/[name]-[hash].js';
        },
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
});
