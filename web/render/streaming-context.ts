import { createContext, useContext } from 'react';

// Whether the text being rendered is still arriving; generative blocks and formulas read it.
export const StreamingContext = createContext(false);

export const useStreaming = (): boolean => useContext(StreamingContext);
