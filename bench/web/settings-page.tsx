// The settings dialog alone, with an in-page service whose connector catalogue holds 1,000
// services: `window.openSettings()` opens it at the connectors section.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import { SettingsDialog } from '../../web/app/settings/SettingsDialog';
import { idleUpdateManager, inertHostedParts } from '../../web/test/settings-hosted';

const categories = ['produtividade', 'programacao', 'dados', 'cloud', 'negocio', 'financas', 'comunicacao', 'criativo', 'conhecimento', 'ia'];
const catalogue = Array.from({ length: 1000 }, (_, i) => ({
  id: `servico-${i}`,
  titulo: `Serviço ${i}`,
  descricao: `Liga o Serviço ${i} às tuas conversas.`,
  dominio: `servico-${i}.example`,
  categoria: categories[i % categories.length],
  autenticacao: i % 2 ? 'nenhuma' : 'chave',
  logo: `/logos/${i}.svg`,
  url: `https://mcp.servico-${i}.example/mcp`,
  curado: i % 25 === 0,
}));

const replies: Record<string, unknown> = {
  '/api/settings': { settings: { aboutUser: 'Engenheira.', customInstructions: '', responseStyle: 'normal', memoryEnabled: true } },
  '/api/usage': { summary: { inputTokens: 1000, outputTokens: 500, costUsd: 1 } },
  '/api/account/connections': { providers: [] },
  '/api/models': { models: [] },
  '/api/mcp': { servers: [] },
  '/api/mcp/catalogo': { itens: catalogue },
};

// Written once, as bytes, as a service would have them ready: serialising a thousand entries and
// encoding the text is not the page's work (a real reply's body arrives from the network process).
const bodies = new Map(Object.entries(replies).map(([path, reply]) => [path, new TextEncoder().encode(JSON.stringify(reply))]));
const emptyBody = new TextEncoder().encode('{}');

window.fetch = async (input) => {
  const path = new URL(String(input)).pathname;
  if (path.startsWith('/logos/')) return new Response(null, { status: 404 });
  return new Response(bodies.get(path) ?? emptyBody, { headers: { 'content-type': 'application/json' } });
};

declare global {
  interface Window {
    openSettings(): void;
  }
}

function Page() {
  const [open, setOpen] = useState(false);
  window.openSettings = () => setOpen(true);
  return (
    <>
      {/* What the app has drawn behind the dialog when it opens: text in the shell's font and
          weights, so that the fonts are as ready as they are in the app. */}
      <div className="vb-shell">
        <p className="bench-ready">pronto</p>
        {[500, 550, 600, 650].map((weight) => (
          <p key={weight} style={{ fontWeight: weight }}>
            Conversas recentes
          </p>
        ))}
      </div>
      <SettingsDialog
        open={open}
        section="mcp"
        onClose={() => setOpen(false)}
        serverUrl="http://bench.local"
        token="t"
        user={{ name: 'Ana Bench', email: 'bench@vebochat.test' }}
        hasPassword
        emailVerified
        onUnauthorized={() => {}}
        onOpenWeb={() => {}}
        onOpenConversation={() => {}}
        atualizacoes={idleUpdateManager}
        hosted={inertHostedParts}
      />
    </>
  );
}

createRoot(document.getElementById('root')!).render(<Page />);
