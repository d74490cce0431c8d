// Stand-in: the saved browser sessions in the settings, with their final props; nothing to show yet.
export interface SavedSessionsApi {
  list(): Promise<unknown[]>;
  update(id: string, enabled: boolean): Promise<unknown>;
  remove(id: string): Promise<unknown>;
}

export function SavedSessionsPage(_props: { api: SavedSessionsApi; className?: string }) {
  return null;
}
