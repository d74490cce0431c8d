import { useState } from 'react';

// How many rows of a long list are drawn: the first `step`, then `step` more each time the user
// asks. A list of any length costs the page only the rows drawn.
export function useShownCount(step: number) {
  const [count, setCount] = useState(step);
  return { count, more: () => setCount((was) => was + step) };
}
