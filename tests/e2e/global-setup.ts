// The app talks to the service origin compiled into it (127.0.0.1:3100): the end-to-end
// run starts the stand-in service there, unless one is already listening.
import { connect } from 'node:net';
import { startService } from '../service/server.ts';

function listening(port: number): Promise<boolean> {
  return new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => (socket.destroy(), done(true)));
    socket.once('error', () => done(false));
  });
}

export default async function setup(): Promise<() => Promise<void>> {
  if (await listening(3100)) return async () => {};
  const service = await startService({ port: 3100, host: '127.0.0.1', eventDelayMs: 5 });
  return () => service.close();
}
