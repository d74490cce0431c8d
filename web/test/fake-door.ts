// Plays the native side's relay in a page without the desktop host (unit tests, browser tests,
// benchmarks): marks the page as inside the desktop and answers each request posted through the
// door with an envelope as JSON text. It takes the request as it is posted, so a test sees the
// call at once, as it would have crossed. It imports nothing, so a browser test can hand its
// source to the page as an init script: `(${installFakeDoor})(answer)`.
export type DoorAnswer = (cmd: string, args: Record<string, unknown>) => string | Promise<string>;

export function installFakeDoor(answer: DoorAnswer): () => void {
  const page = window as unknown as { __veboDesktop?: boolean; postMessage: Window['postMessage'] };
  const post = page.postMessage;
  Object.defineProperty(window, '__veboDesktop', { value: true, configurable: true, writable: true });
  page.postMessage = function (this: Window, message: unknown, ...rest: unknown[]) {
    const data = message as { veboRequest?: unknown; cmd?: unknown; args?: unknown } | null;
    if (data === null || typeof data !== 'object' || typeof data.veboRequest !== 'number') {
      return (post as (...all: unknown[]) => void).call(this, message, ...rest);
    }
    const id = data.veboRequest;
    // A copy, as the crossing into the native side makes one.
    const args = JSON.parse(JSON.stringify(data.args ?? {})) as Record<string, unknown>;
    void Promise.resolve(answer(String(data.cmd), args)).then((envelope) =>
      window.dispatchEvent(new MessageEvent('message', { data: { veboReply: id, envelope }, source: window })),
    );
  } as Window['postMessage'];
  return () => {
    page.postMessage = post;
    delete page.__veboDesktop;
  };
}
