import { useCallback, useEffect, useRef, useState } from 'react';
import { readRailCollapsed, writeRailCollapsed } from '../../app/frame/rail-collapsed';
import { exitTransitionMs } from '../../app/ui/transition-time';

export type Movement = 'encolher' | 'expandir';

// The flag is the rail's own (rail-collapsed.ts), so the rail of the other pages keeps one state.
const store = writeRailCollapsed;

// The sidebar's collapsed flag with its movement: the flag is committed when a collapse has run
// its width transition, and cleared at once when expanding.
export function useCollapse(searchOpen: boolean, column: React.RefObject<HTMLElement | null>) {
  const [collapsed, setCollapsed] = useState(false);
  const [movement, setMovement] = useState<Movement | null>(null);
  const movementRef = useRef(movement);
  movementRef.current = movement;
  const collapsedRef = useRef(collapsed);
  collapsedRef.current = collapsed;

  useEffect(() => {
    if (readRailCollapsed()) setCollapsed(true);
  }, []);

  const ask = useCallback((collapse: boolean) => {
    store(collapse);
    if (!collapse) setCollapsed(false);
    setMovement(collapse ? 'encolher' : 'expandir');
  }, []);

  const toggle = useCallback(() => {
    const target = movementRef.current ? movementRef.current === 'encolher' : collapsedRef.current;
    ask(!target);
  }, [ask]);

  useEffect(() => {
    if (!movement) return;
    const element = column.current;
    const finish = () => {
      if (movement === 'encolher') setCollapsed(true);
      setMovement(null);
    };
    const ms = element ? exitTransitionMs(element) : 0;
    if (!element || ms === 0) {
      finish();
      return;
    }
    const onEnd = (event: TransitionEvent) => {
      if (event.target === element && event.propertyName === 'width') finish();
    };
    element.addEventListener('transitionend', onEnd);
    const timer = setTimeout(finish, ms + 80);
    return () => {
      element.removeEventListener('transitionend', onEnd);
      clearTimeout(timer);
    };
  }, [movement, column]);

  // The search row needs the column open.
  useEffect(() => {
    if (searchOpen && (collapsed || movement === 'encolher')) ask(false);
  }, [searchOpen, collapsed, movement, ask]);

  return { collapsed, movement, toggle };
}
