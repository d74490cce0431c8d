import { useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { ExitPresence } from './ExitPresence';

// Renders into the body (or `alvo`), so that what leaves plays its exit there.
export function Portal({ children, alvo }: { children?: ReactNode; alvo?: () => Element | null }) {
  const [used, setUsed] = useState(false);
  const hasChildren = children !== null && children !== undefined && children !== false;
  if (hasChildren && !used) setUsed(true);
  if (!used || typeof document === 'undefined') return null;
  const target = alvo?.() ?? document.body;
  return createPortal(<ExitPresence>{children}</ExitPresence>, target);
}
