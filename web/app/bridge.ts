// The page's only road to the native side. The native handler lives in a script world the page
// cannot see; a relay there, in the top frame only, takes what this window posts to itself:
//   page → relay  window.postMessage({ veboRequest: id, cmd, args })
//   relay → page  window.postMessage({ veboReply: id, envelope: "<envelope as JSON text>" })
// and each side takes only messages whose source is its own window, never a child frame's.
//   invoke(cmd, args) posts { cmd, args } and answers with the envelope's value:
//     { ok: value } → value, { bytes: base64 } → Uint8Array, { err: text } → rejects with Error(text).
//   Byte arrays inside args travel as { bytes: base64 }; a Channel travels as { __channel: id }.
//   The native side calls window.__vebo.deliver(id, message) for channels,
//   window.__vebo.emit(event, payload) for events, and window.__vebo.prepareQuit() before the app
//   quits, waiting (within a bound of its own) for the promise it answers; this module installs
//   them when it loads.

import { base64ToBytes, bytesToBase64 } from './base64';

type Envelope = { ok: unknown } | { bytes: string } | { err: string };

declare global {
  interface Window {
    // Set by the native host in the top frame before any script of ours runs.
    __veboDesktop?: boolean;
    __vebo?: { deliver(id: number, message: unknown): void; emit(event: string, payload: unknown): void; prepareQuit(): Promise<null> };
  }
}

// The main window is the only one whose page reaches the window plugin.
export const windowLabel = 'main';

export function insideDesktop(): boolean {
  return typeof window !== 'undefined' && window.__veboDesktop === true;
}

// Requests waiting for the relay's answer, by id.
const waiting = new Map<number, (envelope: string) => void>();
// Every copy of this module in the page (a test injects one with its own bundle) hears every reply,
// so each starts its ids at a random point of its own and never settles another's request.
let nextRequest = Math.floor(Math.random() * 2 ** 48);
let listening = false;

function hearReplies(): void {
  if (listening) return;
  listening = true;
  window.addEventListener('message', (event: MessageEvent) => {
    if (event.source !== window) return;
    const data = event.data as { veboReply?: unknown; envelope?: unknown } | null;
    if (data === null || typeof data !== 'object' || typeof data.veboReply !== 'number') return;
    const settle = waiting.get(data.veboReply);
    if (!settle) return;
    waiting.delete(data.veboReply);
    settle(typeof data.envelope === 'string' ? data.envelope : '');
  });
}

function sendThroughDoor(cmd: string, args: unknown): Promise<string> {
  hearReplies();
  const id = nextRequest++;
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    window.postMessage({ veboRequest: id, cmd, args }, '*');
  });
}

// An ordered one-way stream of messages from a native command to the page.
export class Channel<T = unknown> {
  private static nextId = 1;
  readonly id: number;
  private handler?: (message: T) => void;
  private queued: T[] = [];

  constructor(onmessage?: (message: T) => void) {
    this.id = Channel.nextId++;
    this.handler = onmessage;
    channels.set(this.id, this as Channel<unknown>);
  }

  // Messages that arrived before a handler was set are handed over in order.
  set onmessage(handler: (message: T) => void) {
    this.handler = handler;
    const waiting = this.queued;
    this.queued = [];
    for (const message of waiting) handler(message);
  }

  receive(message: T): void {
    if (this.handler) this.handler(message);
    else this.queued.push(message);
  }

  // Stops delivery; later messages for this id are dropped.
  close(): void {
    channels.delete(this.id);
  }
}

const channels = new Map<number, Channel<unknown>>();

function encodeArg(value: unknown): unknown {
  if (value instanceof Channel) return { __channel: value.id };
  if (value instanceof Uint8Array) return { bytes: bytesToBase64(value) };
  if (value instanceof ArrayBuffer) return { bytes: bytesToBase64(new Uint8Array(value)) };
  if (Array.isArray(value)) return value.map(encodeArg);
  if (value !== null && typeof value === 'object' && Object.getPrototypeOf(value) === Object.prototype) {
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, encodeArg(item)]));
  }
  return value;
}

// The failure a native command reported in its own words, apart from a failure of the bridge.
export class NativeCommandError extends Error {}

// The native side sends the envelope as JSON text: a structured reply crossing into the
// page would lose the key order that some replies promise.
function decodeEnvelope(reply: unknown): unknown {
  let envelope = reply as Envelope | null;
  if (typeof reply === 'string') {
    try {
      envelope = JSON.parse(reply) as Envelope;
    } catch {
      envelope = null;
    }
  }
  if (envelope && typeof envelope === 'object') {
    if ('err' in envelope) throw new NativeCommandError(String(envelope.err));
    if ('bytes' in envelope) return base64ToBytes(envelope.bytes);
    if ('ok' in envelope) return envelope.ok;
  }
  throw new Error(`Resposta inválida da ponte nativa: ${JSON.stringify(reply)}`);
}

export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!insideDesktop()) throw new Error(`A ponte nativa não está disponível: ${cmd}`);
  const reply = await sendThroughDoor(cmd, encodeArg(args));
  return decodeEnvelope(reply) as T;
}

// Events: one native subscription per event name, shared by every local handler of that name.
type EventHandler = (payload: unknown) => void;
const eventHandlers = new Map<string, Set<EventHandler>>();
const nativeSubscriptions = new Map<string, Promise<unknown>>();

function dropHandler(event: string, handler: EventHandler): void {
  const handlers = eventHandlers.get(event);
  if (!handlers?.delete(handler) || handlers.size > 0) return;
  eventHandlers.delete(event);
  nativeSubscriptions.delete(event);
  invoke('plugin:event|unlisten', { event }).catch(() => {});
}

// Resolves with the function that ends the subscription once the native side listens;
// rejects (and subscribes nothing) when it refuses.
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const entry: EventHandler = (payload) => handler(payload as T);
  let handlers = eventHandlers.get(event);
  if (!handlers) eventHandlers.set(event, (handlers = new Set()));
  handlers.add(entry);
  let subscription = nativeSubscriptions.get(event);
  if (!subscription) {
    subscription = invoke('plugin:event|listen', { event });
    nativeSubscriptions.set(event, subscription);
  }
  try {
    await subscription;
  } catch (error) {
    if (nativeSubscriptions.get(event) === subscription) nativeSubscriptions.delete(event);
    handlers.delete(entry);
    if (handlers.size === 0 && eventHandlers.get(event) === handlers) eventHandlers.delete(event);
    throw error;
  }
  let done = false;
  return () => {
    if (done) return;
    done = true;
    dropHandler(event, entry);
  };
}

function deliver(id: number, message: unknown): void {
  channels.get(id)?.receive(message);
}

function emit(event: string, payload: unknown): void {
  for (const handler of [...(eventHandlers.get(event) ?? [])]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`[evento ${event}]`, error);
    }
  }
}

// What the page does before the app quits: storing what it still holds (one step, the storage's).
// The app quits once it settles, or when the native side's bound runs out.
let quitStep: () => Promise<unknown> = async () => {};

export function beforeQuit(step: () => Promise<unknown>): void {
  quitStep = step;
}

async function prepareQuit(): Promise<null> {
  await Promise.resolve()
    .then(quitStep)
    .catch(() => {});
  return null;
}

if (typeof window !== 'undefined') window.__vebo = { deliver, emit, prepareQuit };
