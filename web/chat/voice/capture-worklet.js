// The audio-worklet side of dictation, loaded by its own address from the bundle (the page's
// policy runs no script made from a blob). It runs on the audio rendering thread and hands blocks
// of at least 2,048 samples (CAPTURE_BLOCK) to the page, each with its buffer transferred. Asked
// to flush, it delivers what it still holds and answers `flushed`, so a recording keeps its last
// words. Registered as 'vebo-capture' (CAPTURE_PROCESSOR).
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
    if (this.total >= 2048) this.deliver();
    return true;
  }
}
registerProcessor('vebo-capture', VeboCaptureProcessor);
