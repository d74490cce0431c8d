// The copy confirmation lives in the base so screens outside the renderer share it.
export { useCopyFeedback } from '../app/ui/copy-feedback';
