// How long the page stalls, and how far its web processes grow, while a cloud task's gallery
// takes in an image whose header asks for gigabytes, against an ordinary image: from the file's
// announcement to its notice (or its picture), the longest round trip of a script to the page
// (polled every 50 ms) and the peak growth of the web processes' resident memory (sampled every 20 ms).
//
//   VEBO_APP_BINARY=<build>/vebochat flock /tmp/vebochat-e2e.lock tests/with-desktop.sh npx tsx tests/e2e/image-stalls.ts [runs]
import { appOnNewTask } from './cloud-task.ts';
import setup from './global-setup.ts';
import { appBinary, appPid, control } from './harness.ts';
import { readProc, webProcesses } from './web-process.ts';

const runs = Number(process.argv[2] ?? 1);
const images = [
  { label: 'ordinary PNG 320 × 180', file: { nome: 'normal.png', mime: 'image/png', largura: 320, altura: 180 } },
  { label: 'PNG 23000 × 23000 of zero rows', file: { nome: 'zeros.png', imagem: 'png-zeros' } },
  { label: 'JPEG 23000 × 23000, one component per scan', file: { nome: 'componentes.jpg', imagem: 'jpeg-scans' } },
  { label: 'GIF with a 16000 × 16000 screen', file: { nome: 'ecra.gif', imagem: 'gif-ecra' } },
  { label: 'progressive JPEG 6400 × 4100, colour at full size', file: { nome: 'progressiva.jpg', imagem: 'jpeg-progressiva' } },
  { label: 'progressive JPEG 7900 × 5000 (39.5 MP), colour at full size', file: { nome: 'progressiva40.jpg', imagem: 'jpeg-progressiva-40mp' } },
];
const rssMiB = (pids: number[]) => pids.reduce((sum, pid) => sum + Number(/^VmRSS:\s+(\d+)/m.exec(readProc(`/proc/${pid}/status`))?.[1] ?? 0) / 1024, 0);

const stopService = await setup();
try {
  for (let run = 0; run < runs; run++) {
    const { app, taskId } = await appOnNewTask(`Mede imagens ${run}`, { binary: appBinary });
    try {
      const web = () => webProcesses(appPid(app.env));
      for (const { label, file } of images) {
        const start = rssMiB(web());
        let peak = start;
        // Sampled beside the page's answers too: a decode holds the page, and its buffers, for a while.
        const sampler = setInterval(() => (peak = Math.max(peak, rssMiB(web()))), 20);
        let longest = 0;
        const began = performance.now();
        await control(`/__test/work/tasks/${taskId}/files`, { files: [file] });
        const tile = JSON.stringify(`[aria-label="Ver ${file.nome} em ecrã inteiro"]`);
        for (;;) {
          const asked = performance.now();
          const done = await app.browser.execute(`const t = document.querySelector(${tile}); return !!t && (!!t.querySelector('.vb-imagem-recusada') || !!t.querySelector('img')?.naturalWidth)`);
          longest = Math.max(longest, performance.now() - asked);
          if (done || performance.now() - began > 120_000) break;
          await new Promise((wait) => setTimeout(wait, 50));
        }
        clearInterval(sampler);
        console.log(
          `run ${run + 1}, ${label}: shown after ${((performance.now() - began) / 1000).toFixed(2)} s; longest round trip ${Math.round(longest)} ms; web processes +${Math.round(peak - start)} MiB`,
        );
      }
    } finally {
      await app.close().catch(() => {});
    }
  }
} finally {
  await stopService();
}
