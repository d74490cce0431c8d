// The names the page and the dictation worklet (capture-worklet.js) share.
import workletUrl from './capture-worklet.js?url';

export const CAPTURE_PROCESSOR = 'vebo-capture';
export const CAPTURE_BLOCK = 2048;

// The module's address in the bundle; every recording loads the same module.
export function captureModuleUrl(): string {
  return workletUrl;
}
