import type { ReactNode } from 'react';
import { ModalSheet } from '../../ui/ModalSheet';

// The connectors page's dialog. The page may show inside the settings dialog, so the sheet is
// nested: Escape closes it alone.
export function ConnectorModal({ titulo, onFechar, children }: { titulo: ReactNode; onFechar(): void; children?: ReactNode }) {
  return (
    <ModalSheet open nested title={titulo} className="vb-lig-modal" onClose={onFechar}>
      {children}
    </ModalSheet>
  );
}
