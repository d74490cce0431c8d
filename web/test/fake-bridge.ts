// A fake native side for front-end tests. It stands behind the page's door to the native
// side (see fake-door.ts), so the real bridge module (invoke, Channel, listen, insideDesktop)
// runs unchanged against it.
//
//   const bridge = installFakeBridge();            // inside the desktop from now on
//   bridge.handle('token_get', () => 'abc');        // a reply value, or a promise of one
//   bridge.handle('token_set', () => { throw new Error('texto'); });  // failure envelope, text unchanged
//   bridge.handle('code_read_bytes', () => new Uint8Array([1, 2]));   // bytes envelope
//   bridge.calls / bridge.callsTo('plugin:window|minimize')           // what the page sent, in order
//   bridge.emit('vebo://resize', { width: 800, height: 600 });        // reaches pages that listened
//   bridge.deliver(channelId, message);             // a message on a streaming channel
//   bridge.outside();                               // a plain browser: no bridge at all
//
// Commands without a handler fail with "fake bridge: no handler for <cmd>". `plugin:event|listen`
// and `unlisten` are answered by default and tracked in `bridge.listening`. web/test/setup.ts
// uninstalls the fake after every test.
import { base64ToBytes, bytesToBase64 } from '../app/base64';
import { installFakeDoor } from './fake-door';

export interface BridgeCall {
  cmd: string;
  args: Record<string, unknown>;
}

export type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface FakeBridge {
  readonly calls: BridgeCall[];
  readonly listening: Set<string>;
  handle(cmd: string, handler: CommandHandler): FakeBridge;
  callsTo(cmd: string): Record<string, unknown>[];
  emit(event: string, payload: unknown): void;
  deliver(channelId: number, message: unknown): void;
  outside(): void;
  uninstall(): void;
}

// Byte arrays sent by the page arrive as { bytes: base64 }; tests see them decoded.
export function decodedBytes(value: unknown): Uint8Array {
  return base64ToBytes((value as { bytes: string }).bytes);
}

export function installFakeBridge(): FakeBridge {
  const handlers = new Map<string, CommandHandler>();
  const calls: BridgeCall[] = [];
  const listening = new Set<string>();

  handlers.set('plugin:event|listen', (args) => {
    listening.add(String(args.event));
    return null;
  });
  handlers.set('plugin:event|unlisten', (args) => {
    listening.delete(String(args.event));
    return null;
  });

  // Like the native side, it answers the envelope as JSON text.
  const envelopeFor = async (cmd: string, args: Record<string, unknown>) => {
    const handler = handlers.get(cmd);
    if (!handler) return { err: `fake bridge: no handler for ${cmd}` };
    try {
      const value = await handler(args);
      if (value instanceof Uint8Array) return { bytes: bytesToBase64(value) };
      return { ok: value === undefined ? null : value };
    } catch (error) {
      return { err: error instanceof Error ? error.message : String(error) };
    }
  };
  removeFakeBridge();
  removeDoor = installFakeDoor(async (cmd, args) => {
    calls.push({ cmd, args });
    return JSON.stringify(await envelopeFor(cmd, args));
  });

  const bridge: FakeBridge = {
    calls,
    listening,
    handle(cmd, handler) {
      handlers.set(cmd, handler);
      return bridge;
    },
    callsTo(cmd) {
      return calls.filter((call) => call.cmd === cmd).map((call) => call.args);
    },
    emit(event, payload) {
      if (listening.has(event)) window.__vebo?.emit(event, payload);
    },
    deliver(channelId, message) {
      window.__vebo?.deliver(channelId, message);
    },
    outside: removeFakeBridge,
    uninstall: removeFakeBridge,
  };
  return bridge;
}

let removeDoor: (() => void) | null = null;

// Leaves the page outside the desktop, with no fake answering; web/test/setup.ts calls it
// after every test.
export function removeFakeBridge(): void {
  removeDoor?.();
  removeDoor = null;
}
