// The benchmarks' control: a page whose every frame does the same small work (one line changed
// below 400 paragraphs, its layout a handful of objects), for as long as a streamed reply. Its
// longest task is what the machine and the browser alone add to a frame.
const frameCount = 1200;

declare global {
  interface Window {
    clearThread(): void;
    startStream(variant: number): void;
    streamEnded(): boolean;
  }
}

const paragraphs = Array.from({ length: 400 }, (_, i) => `<p>Parágrafo ${i}, com texto que ocupa a linha inteira do ecrã.</p>`);
document.getElementById('root')!.innerHTML =
  `<div class="vb-thread" style="height:100vh;overflow:auto">${paragraphs.join('')}<p id="fim"></p></div>`;
const last = document.getElementById('fim')!;

let frames = frameCount;
window.clearThread = () => {};
window.startStream = () => {
  frames = 0;
  const step = () => {
    last.textContent = `${frames} ${'x'.repeat(frames % 50)}`;
    if (++frames < frameCount) requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
};
window.streamEnded = () => frames >= frameCount;

export {};
