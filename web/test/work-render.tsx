// Renders work views against the fake service, through a client that carries the work groups.
import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { PlatformProvider, TransportProvider, type PlatformAdapter } from '../app/providers';
import { FakeService, FakeTransport, jsonResponse } from './fake-service';
import { withWorkGroups } from '../work/client/work-group';

export function renderWithWork(ui: ReactElement, service: FakeService, platform?: PlatformAdapter) {
  const transport = withWorkGroups(new FakeTransport(service));
  const tree = <TransportProvider transport={transport}>{ui}</TransportProvider>;
  return { transport, ...render(platform ? <PlatformProvider adapter={platform}>{tree}</PlatformProvider> : tree) };
}

// A reply the test releases when it wants, to look at the screen while a request is under way.
export function heldReply(body: unknown = {}, status = 200) {
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  return {
    release,
    handler: async () => {
      await released;
      return jsonResponse(body, { status });
    },
  };
}
