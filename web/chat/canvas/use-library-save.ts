// "Guardar na Biblioteca": the first save creates a library item and the panel remembers it, later
// saves update it. Failures show nothing, and a failed creation remembers nothing.
import { useEffect, useRef, useState } from 'react';
import { useTransport } from '../../app/providers';
import type { CanvasDocument } from './canvas-document';

const savedFlashMs = 1800;

export function useLibrarySave(doc: CanvasDocument) {
  const transport = useTransport();
  const [itemId, setItemId] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [flash, setFlash] = useState(false);
  const shownId = useRef(doc.id);
  const running = useRef(false);

  // Another document forgets the item; a save still running for the old one keeps to itself.
  const [forId, setForId] = useState(doc.id);
  if (forId !== doc.id) {
    setForId(doc.id);
    setItemId(null);
  }
  useEffect(() => {
    shownId.current = doc.id;
  }, [doc.id]);

  useEffect(() => {
    if (!flash) return;
    const timer = setTimeout(() => setFlash(false), savedFlashMs);
    return () => clearTimeout(timer);
  }, [flash]);

  const save = async (title: string, content: string) => {
    if (running.current) return;
    running.current = true;
    setSaving(true);
    const savedFor = doc.id;
    try {
      if (itemId) {
        await transport.artifacts.update(itemId, { title, content });
      } else {
        const item = await transport.artifacts.create({
          title: title.trim() || 'Documento',
          kind: doc.kind,
          ...(doc.language ? { language: doc.language } : {}),
          content,
        });
        if (shownId.current === savedFor) setItemId(item.id);
      }
      if (shownId.current === savedFor) setFlash(true);
    } catch {
      // The panel stays as it was.
    } finally {
      running.current = false;
      setSaving(false);
    }
  };

  return { saved: itemId !== null, saving, flash, save };
}
