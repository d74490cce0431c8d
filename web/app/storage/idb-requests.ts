// Promises over IndexedDB's requests and transactions, and the opening of a database of one
// store, for every database the page keeps.

export function settledRequest<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((done, fail) => {
    request.onsuccess = () => done(request.result);
    request.onerror = () => fail(request.error);
  });
}

export function committed(transaction: IDBTransaction): Promise<void> {
  return new Promise((done, fail) => {
    transaction.oncomplete = () => done();
    transaction.onerror = () => fail(transaction.error);
    transaction.onabort = () => fail(transaction.error ?? new DOMException('Gravação interrompida', 'AbortError'));
  });
}

// Opens the database (made with its one store), once; a failed open is tried again on the next use.
export function databaseOpener(factory: IDBFactory, name: string, store: string): () => Promise<IDBDatabase> {
  let opened: Promise<IDBDatabase> | null = null;
  return () => {
    if (!opened) {
      const request = factory.open(name, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(store);
      opened = settledRequest(request);
      opened.catch(() => {
        opened = null;
      });
    }
    return opened;
  };
}
