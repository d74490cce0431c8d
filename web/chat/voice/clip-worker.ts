// The worker that makes dictation clips, so a long recording never holds up the page: it takes the
// captured chunks (their buffers transferred) and answers the WAV clip, a Blob, which reaches the
// page without a copy. Its first message says it is running.
import { makeClip, type ClipRequest } from './wav';

interface WorkerScope {
  onmessage: ((event: MessageEvent<ClipRequest>) => void) | null;
  postMessage(message: Blob | 'ready'): void;
}

const scope = self as unknown as WorkerScope;
scope.onmessage = ({ data }) => {
  scope.postMessage(makeClip(data.chunks, data.rate));
};
scope.postMessage('ready');
