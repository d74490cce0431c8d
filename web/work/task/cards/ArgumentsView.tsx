// The arguments of a tool call as the user reads them: short lists inline, objects and longer lists
// as entries (folded below the top level), and hidden values as a lock.
import { Lock } from 'lucide-react';
import { maskedValue } from '../../../app/account/settings-model';
import { safeJson } from '../../../app/safe-json';

type Json = null | string | number | boolean | Json[] | { [key: string]: Json };

const notJson = Symbol('not JSON');
const inlineLimit = 8;

const isScalar = (value: Json): value is null | string | number | boolean => value === null || typeof value !== 'object';

function scalarText(value: null | string | number | boolean): string {
  return typeof value === 'string' ? `"${value}"` : String(value);
}

function isInlineList(value: Json[]): boolean {
  return value.length <= inlineLimit && value.every((item) => isScalar(item) && item !== maskedValue);
}

function entriesOf(value: Json[] | { [key: string]: Json }): [string, Json][] {
  return Array.isArray(value) ? value.map((item, index) => [`[${index}]`, item]) : Object.entries(value);
}

function countText(value: Json[] | { [key: string]: Json }): string {
  const count = Array.isArray(value) ? value.length : Object.keys(value).length;
  const [one, many] = Array.isArray(value) ? ['item', 'itens'] : ['campo', 'campos'];
  return `${count} ${count === 1 ? one : many}`;
}

function Value({ value, top = false }: { value: Json; top?: boolean }) {
  if (value === maskedValue) {
    return (
      <span className="vb-work-arg-tapado" aria-label="valor tapado">
        <Lock size={12} aria-hidden /> tapado
      </span>
    );
  }
  if (isScalar(value)) return <span className="vb-work-arg-valor">{scalarText(value)}</span>;
  if (Array.isArray(value) && isInlineList(value)) {
    return <span className="vb-work-arg-valor">{`[${value.map((item) => scalarText(item as null | string | number | boolean)).join(', ')}]`}</span>;
  }
  const entries = entriesOf(value);
  if (entries.length === 0) return <span className="vb-work-arg-valor">{Array.isArray(value) ? '[]' : '{}'}</span>;
  const list = (
    <dl className="vb-work-arg-campos">
      {entries.map(([key, item]) => (
        <div key={key} className="vb-work-arg-campo">
          <dt>{key}</dt>
          <dd>
            <Value value={item} />
          </dd>
        </div>
      ))}
    </dl>
  );
  if (top) return list;
  return (
    <details className="vb-work-arg-grupo">
      <summary>{countText(value)}</summary>
      {list}
    </details>
  );
}

export function ArgumentsView({ json }: { json: string }) {
  const value = safeJson(json, notJson) as Json | typeof notJson;
  if (value === notJson) return <pre className="vb-work-args-raw">{json}</pre>;
  return (
    <div className="vb-work-args" role="group" aria-label="Argumentos da chamada">
      <Value value={value} top />
    </div>
  );
}
