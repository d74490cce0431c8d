// The page's door to the native side as a WebDriver script reaches it: the same messages that
// web/app/bridge.ts posts to its own window, answered by the native side's relay. Self-contained,
// so its source can be sent into the page (`doorScript`).
export type Envelope = { ok?: unknown; bytes?: string; err?: string };

export function callThroughDoor(cmd: string, args: unknown): Promise<Envelope> {
  // Above the range the page's own ids start in (below 2^48), so the two never meet.
  const id = 2 ** 50 + Math.floor(Math.random() * 2 ** 40);
  return new Promise((resolve) => {
    const onReply = (event: MessageEvent) => {
      const data = event.data as { veboReply?: unknown; envelope?: unknown } | null;
      if (event.source !== window || data === null || typeof data !== 'object' || data.veboReply !== id) return;
      window.removeEventListener('message', onReply);
      resolve(JSON.parse(String(data.envelope)) as Envelope);
    };
    window.addEventListener('message', onReply);
    window.postMessage({ veboRequest: id, cmd, args }, '*');
  });
}

// An asynchronous WebDriver script: arguments (cmd, args), answers the envelope.
export const doorScript = `const done = arguments[arguments.length - 1];
(${callThroughDoor.toString()})(arguments[0], arguments[1]).then(done, (e) => done({ err: 'rejected: ' + e }));`;
