// A call to a connector's tool: which server (from the catalogue or the user's own), how risky the
// tool's class is, its arguments, and how many values were hidden from this view.
import { Lock, Plug } from 'lucide-react';
import { ArgumentsView } from './ArgumentsView';
import { riskClassLabels } from './pending-action';

function argumentsText(value: unknown): string {
  if (typeof value === 'string') return value;
  return value === undefined ? '' : JSON.stringify(value);
}

export function McpCallBlock({ conector, risco }: { conector: Record<string, unknown>; risco?: string }) {
  const riskLabel = risco && Object.hasOwn(riskClassLabels, risco) ? riskClassLabels[risco] : '';
  const masked = typeof conector.mascarados === 'number' ? conector.mascarados : 0;
  const args = argumentsText(conector.argumentos);
  return (
    <div className="vb-work-mcp">
      <p className="vb-work-mcp-servidor">
        <Plug size={14} aria-hidden />
        <span>{String(conector.servidor ?? '')}</span>
        <span className="vb-work-badge">{conector.curado === true ? 'Catálogo VeboChat' : 'Servidor personalizado'}</span>
        {riskLabel && (
          <span className="vb-work-badge" data-risco={risco}>
            {riskLabel}
          </span>
        )}
      </p>
      <p>
        Ferramenta: <code>{String(conector.ferramenta ?? '')}</code>
      </p>
      {args !== '' && <ArgumentsView json={args} />}
      {masked > 0 && (
        <p className="vb-work-mcp-tapados">
          <Lock size={12} aria-hidden />
          {`${masked === 1 ? '1 valor sensível tapado aqui' : `${masked} valores sensíveis tapados aqui`} — o serviço recebe o valor verdadeiro.`}
        </p>
      )}
    </div>
  );
}
