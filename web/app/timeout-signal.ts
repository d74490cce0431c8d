export const timeoutMessage = 'O pedido demorou demasiado.';

// Aborts after `ms` with a "TimeoutError", or earlier with the outer signal's reason.
export function timeoutSignal(ms: number, outer?: AbortSignal): AbortSignal {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(new DOMException(timeoutMessage, 'TimeoutError')), ms);
  const followOuter = () => controller.abort(outer?.reason);
  controller.signal.addEventListener(
    'abort',
    () => {
      clearTimeout(timer);
      outer?.removeEventListener('abort', followOuter);
    },
    { once: true },
  );
  if (outer?.aborted) followOuter();
  else outer?.addEventListener('abort', followOuter, { once: true });
  return controller.signal;
}
