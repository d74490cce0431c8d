// The audio-worklet side of dictation. It runs on the audio rendering thread and hands blocks of
// at least 2,048 samples to the page, each with its buffer transferred. Asked to flush, it
// delivers what it still holds and answers `flushed`, so a recording keeps its last words.
export const CAPTURE_PROCESSOR = 'vebo-capture';
export const CAPTURE_BLOCK = 2048;

const source = `
class VeboCaptureProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.total = 0;
    this.port.onmessage = (event) => {
      if (event.data !== 'flush') return;
      this.deliver();
      this.port.postMessage({ flushed: true });
    };
  }
  deliver() {
    if (this.total === 0) return;
    const samples = new Float32Array(this.total);
    let at = 0;
    for (const block of this.blocks) {
      samples.set(block, at);
      at += block.length;
    }
    this.blocks = [];
    this.total = 0;
    this.port.postMessage({ samples }, [samples.buffer]);
  }
  process(inputs) {
    const channel = inputs[0] && inputs[0][0];
    if (channel && channel.length > 0) {
      this.blocks.push(channel.slice());
      this.total += channel.length;
    }
    if (this.total >= ${CAPTURE_BLOCK}) this.deliver();
    return true;
  }
}
registerProcessor('${CAPTURE_PROCESSOR}', VeboCaptureProcessor);
`;

let moduleUrl: string | null = null;

// Made once and kept for the life of the page: every recording loads the same module.
export function captureModuleUrl(): string {
  moduleUrl ??= URL.createObjectURL(new Blob([source], { type: 'application/javascript' }));
  return moduleUrl;
}
