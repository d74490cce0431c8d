// A text area whose text lives in the box while it is typed in, its owner told of it once a
// frame: an owner that renders much (a whole dialog) then renders once a frame, not at each key,
// which a busy machine cannot keep up with. A value the owner changes itself (a reset, a record
// arriving) is put into the box; what the box holds when it goes is told at once.
import { useCallback, useLayoutEffect, useRef } from 'react';

export function useTextOnFrame(value: string, onText: (text: string) => void) {
  const box = useRef<HTMLTextAreaElement | null>(null);
  const told = useRef(value);
  const frame = useRef(0);
  const tell = useRef(onText);
  tell.current = onText;
  // The box's first text only: a default that changed at each render would have React write the
  // whole text into the box's children once a frame, which redoes the box's text from scratch.
  const initial = useRef(value);

  const flush = useCallback((area: HTMLTextAreaElement | null) => {
    cancelAnimationFrame(frame.current);
    frame.current = 0;
    if (!area || area.value === told.current) return;
    told.current = area.value;
    tell.current(area.value);
  }, []);

  useLayoutEffect(() => {
    if (value === told.current) return;
    told.current = value;
    if (box.current && box.current.value !== value) box.current.value = value;
  }, [value]);

  useLayoutEffect(() => {
    const area = box.current;
    return () => {
      if (frame.current) flush(area);
    };
  }, [flush]);

  const onChange = useCallback(() => {
    if (!frame.current) frame.current = requestAnimationFrame(() => flush(box.current));
  }, [flush]);

  return { ref: box, defaultValue: initial.current, onChange };
}
