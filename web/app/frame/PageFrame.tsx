import type { ReactNode } from 'react';
import { AppRail } from './AppRail';
import { ToolbarPortal } from './chrome-slots';
import type { AppShell } from './shell';

// The frame of a page: the rail, and a main area with the page's title and body.
export function PageFrame({
  shell,
  title,
  subtitle,
  children,
}: {
  shell: AppShell;
  title: string;
  subtitle?: string;
  children?: ReactNode;
}) {
  return (
    <div className="vb-app-frame">
      <AppRail shell={shell} />
      <main className="vb-app-main">
        <ToolbarPortal>
          <div className="vb-page-toolbar" aria-hidden="true" />
        </ToolbarPortal>
        <div className="vb-app-scroll">
          <div className="vb-app-content">
            <header className="vb-page-hero">
              <h1>{title}</h1>
              {subtitle ? <p>{subtitle}</p> : null}
            </header>
            <div className="vb-page-body">{children}</div>
          </div>
        </div>
      </main>
    </div>
  );
}
