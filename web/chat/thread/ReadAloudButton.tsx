// The bubble's read-aloud button lives with the rest of the voice.
export { ReadAloudButton, type ReadAloudButtonProps } from '../voice/ReadAloudButton';
