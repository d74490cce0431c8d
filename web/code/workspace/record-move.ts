// Moves a record that local storage still holds, as its JSON text, into IndexedDB: read, cut into
// chunks and written whole, dropping the oldest items as a save does when they do not fit. The
// record worker does this, so the page's thread neither parses nor serialises the record again.
import { applyWrite } from './record-database';
import { recordWrite } from './record-layout';
import { parseSavedSession, storeDroppingItems } from './saved-session';

export async function moveRecord(database: IDBDatabase, key: string, text: string): Promise<void> {
  const saved = parseSavedSession(text);
  if (saved === null) throw new Error(`registo ilegível: ${key}`);
  const write = (dropped: number) => applyWrite(database, recordWrite(key, undefined, saved.items, dropped, saved.messages, saved.at).write);
  if (!(await storeDroppingItems(saved.items, saved.messages, write))) throw new Error(`registo recusado: ${key}`);
}
