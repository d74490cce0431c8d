// The live stream's reader off the page's thread: the page posts the reply body's chunks (and
// null at its end) and gets back live messages and frames decoded into transferable bitmaps.
import { checkImageBytes, refusalNotice } from '../../../app/ui/image-header';
import { LiveStreamDecoder, RefusedFrame, type DecodedPicture, type DecoderOutput } from './frame-decoder';

// Each frame's header is read first (a few bytes): a frame past the bounds is never decoded.
const decode = async (jpeg: Uint8Array<ArrayBuffer>): Promise<DecodedPicture> => {
  const verdict = checkImageBytes(jpeg);
  if (!verdict.ok) throw new RefusedFrame(refusalNotice(verdict));
  const blob = new Blob([jpeg], { type: verdict.type });
  // Where a worker cannot decode, the page gets the JPEG's bytes and decodes them itself.
  return typeof createImageBitmap === 'function' ? createImageBitmap(blob) : Promise.resolve(blob);
};

const decoder = new LiveStreamDecoder((output: DecoderOutput) => {
  const transfer = 'picture' in output && !(output.picture instanceof Blob) ? [output.picture] : [];
  self.postMessage(output, { transfer });
}, decode);

self.onmessage = (event: MessageEvent<Uint8Array | null>) => {
  if (event.data) decoder.push(event.data);
  else void decoder.end();
};
