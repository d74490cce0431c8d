// The worker that makes dictation clips, so a long recording never holds up the page: it takes the
// captured chunks a batch at a time (their buffers transferred) and answers the WAV clip, a Blob, which reaches the
// page without a copy. Its first message says it is running.
import { makeClip, type ClipRequest } from './wav';

interface WorkerScope {
  onmessage: ((event: MessageEvent<ClipRequest>) => void) | null;
  postMessage(message: Blob | 'ready'): void;
}

const scope = self as unknown as WorkerScope;
let chunks: Float32Array[] = [];
scope.onmessage = ({ data }) => {
  if ('chunks' in data) {
    chunks.push(...data.chunks);
    return;
  }
  const clip = makeClip(chunks, data.rate);
  chunks = [];
  scope.postMessage(clip);
};
scope.postMessage('ready');
