// The canvas panel alone, holding an HTML document of about 1 MB, for the typing and view
// switching benchmark.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import { ApiTransport } from '../../web/app/api-transport';
import { PlatformProvider, TransportProvider, type PlatformAdapter } from '../../web/app/providers';
import { CanvasPanel } from '../../web/chat/canvas/CanvasPanel';
import { canvasDocFromText, type CanvasDocument } from '../../web/chat/canvas/canvas-document';

class PageTransport extends ApiTransport {
  async request(): Promise<Response> {
    return new Response(null, { status: 204 });
  }
}

const row = (i: number) => `  <tr><td>${i}</td><td>Linha ${i} de uma tabela grande</td><td>${(i * 1.5).toFixed(2)} €</td></tr>\n`;

function bigPage(): string {
  let rows = '';
  for (let i = 0; rows.length < 1_000_000; i++) rows += row(i);
  return `<!doctype html>\n<html lang="pt">\n<body>\n<table>\n${rows}</table>\n</body>\n</html>`;
}

const platform: PlatformAdapter = { navigate: () => {}, replaceUrl: () => {}, copyText: async () => {} };
const transport = new PageTransport();

function Page() {
  const [doc, setDoc] = useState<CanvasDocument>(() => canvasDocFromText(1, '```html\n' + bigPage() + '\n```', 'Tabela'));
  return (
    <TransportProvider transport={transport}>
      <PlatformProvider adapter={platform}>
        <div className="vb-shell" style={{ height: '100vh' }}>
          <main className="vb-main" />
          <CanvasPanel doc={doc} onUpdate={setDoc} onClose={() => {}} />
        </div>
      </PlatformProvider>
    </TransportProvider>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
