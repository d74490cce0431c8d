import { useEffect, useRef } from 'react';

// True while the component that holds it is mounted, so late replies are dropped.
export function useMountedRef() {
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  return mounted;
}
