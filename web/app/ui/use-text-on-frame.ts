// A text area whose text lives in the box while it is typed in, its source told of it once a
// frame. The component holding the box does not read the text back as it renders: any render of
// an uncontrolled box has React write its default text again, which redoes the box's whole text
// and costs a busy machine more than a frame. A text the source changes itself (a reset, a record
// arriving) is put into the box; what the box holds when it goes is told at once.
import { useCallback, useEffect, useLayoutEffect, useRef } from 'react';

export interface TextSource {
  read(): string;
  write(text: string): void;
  subscribe(listener: () => void): () => void;
}

export function useTextOnFrame(source: TextSource) {
  const box = useRef<HTMLTextAreaElement | null>(null);
  const frame = useRef(0);
  const from = useRef(source);
  from.current = source;
  // The box's first text only, and the text the source last held as far as the box knows.
  const initial = useRef<string | null>(null);
  if (initial.current === null) initial.current = source.read();
  const told = useRef(initial.current);

  const flush = useCallback((area: HTMLTextAreaElement | null) => {
    cancelAnimationFrame(frame.current);
    frame.current = 0;
    if (!area || area.value === told.current) return;
    told.current = area.value;
    from.current.write(area.value);
  }, []);

  useEffect(
    () =>
      source.subscribe(() => {
        const text = from.current.read();
        if (text === told.current) return;
        told.current = text;
        if (box.current && box.current.value !== text) box.current.value = text;
      }),
    [source],
  );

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
