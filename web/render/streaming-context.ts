import { createContext, useContext } from 'react';

// Whether the text being rendered is still arriving; generative blocks read it.
export const StreamingContext = createContext(false);

export const useStreaming = (): boolean => useContext(StreamingContext);

// Whether a formula or a code language seen for the first time waits for a task after its frame,
// as it does while a reply is written. A group of settled blocks keeps the value it was built
// with: its formulas and code are done by then, and the end of a long reply would otherwise
// render every one of them again, in one task, for nothing.
export const WorkLaterContext = createContext(false);

export const useWorkLater = (): boolean => useContext(WorkLaterContext);
