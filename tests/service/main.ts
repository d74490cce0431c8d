// Starts the stand-in service: npx tsx tests/service/main.ts [--port N] [--host H]
import { parseArgs } from 'node:util';
import { APP_ORIGIN, startService } from './server.ts';

function whole(text: string | undefined, what: string): number | undefined {
  if (text === undefined || text === '') return undefined;
  if (!/^\d+$/.test(text)) throw new Error(`${what} tem de ser um inteiro: ${text}`);
  return Number(text);
}

// An ISO 8601 time or milliseconds since the epoch.
function instant(text: string | undefined): number | undefined {
  if (text === undefined || text === '') return undefined;
  const value = /^\d+$/.test(text) ? Number(text) : Date.parse(text);
  if (Number.isNaN(value)) throw new Error(`VEBO_FIXED_NOW inválido: ${text}`);
  return value;
}

async function main(): Promise<void> {
  const { values } = parseArgs({ options: { port: { type: 'string' }, host: { type: 'string' } } });
  const env = process.env;
  const extraOrigins = (env.VEBO_ALLOWED_ORIGINS ?? '')
    .split(',')
    .map((o) => o.trim())
    .filter(Boolean);
  const running = await startService({
    port: whole(values.port ?? env.VEBO_SERVICE_PORT, 'A porta') ?? 3100,
    host: values.host ?? env.VEBO_SERVICE_HOST ?? '127.0.0.1',
    allowedOrigins: [APP_ORIGIN, ...extraOrigins],
    feedFile: env.VEBO_FEED_FILE || undefined,
    archiveDir: env.VEBO_ARCHIVE_DIR || undefined,
    fixedNow: instant(env.VEBO_FIXED_NOW),
    eventDelayMs: whole(env.VEBO_STREAM_DELAY_MS, 'VEBO_STREAM_DELAY_MS') ?? 5,
  });
  console.log(`Serviço de testes do VeboChat em ${running.url}`);
  const stop = () => void running.close().then(() => process.exit(0));
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}

main().catch((error: unknown) => {
  console.error(error instanceof Error ? error.message : error);
  process.exit(1);
});
