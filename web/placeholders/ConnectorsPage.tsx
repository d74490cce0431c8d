// Placeholder of the connectors page: the final props; nothing to show yet. The connectors page
// replaces this module.
export interface ConnectorsPlatform {
  pedir(path: string, init?: RequestInit): Promise<Response>;
  urlDe(path: string): string;
  abrirNoSite(path: string): void;
}

export function ConnectorsPage(_props: { plataforma: ConnectorsPlatform }) {
  return <p className="text-muted-foreground">As ligações ainda não estão disponíveis nesta versão.</p>;
}
