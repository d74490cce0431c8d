// Stand-in: the connectors page, with its final props; nothing to show yet.
export interface ConnectorsPlatform {
  pedir(path: string, init?: RequestInit): Promise<Response>;
  urlDe(path: string): string;
  abrirNoSite(path: string): void;
}

export function ConnectorsPage(_props: { plataforma: ConnectorsPlatform }) {
  return <p className="text-muted-foreground">As ligações ainda não estão disponíveis nesta versão.</p>;
}
