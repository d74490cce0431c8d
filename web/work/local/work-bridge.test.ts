import { describe, expect, it } from 'vitest';
import { installFakeBridge } from '../../test/fake-bridge';
import { workBridge } from './work-bridge';

describe('workBridge', () => {
  it('sends each operation as its native command', async () => {
    const bridge = installFakeBridge();
    for (const cmd of ['work_start', 'work_observe', 'work_navigate', 'work_decide', 'work_stop']) bridge.handle(cmd, () => 'work-3');
    bridge.handle('work_prepare', () => ({ action: 'click', ticket: 12 }));
    await workBridge.start('https://a.example/', ['https://b.example']);
    await workBridge.observe('work-3');
    await workBridge.scroll('work-3', 'up');
    await workBridge.scroll('work-3', 'down');
    await workBridge.back('work-3');
    expect(await workBridge.prepare('work-3', { action: 'fill', target: 2, value: 'x' })).toBe('12');
    await workBridge.execute('work-3', '12', false);
    await workBridge.stop(null);
    expect(bridge.calls.map(({ cmd, args }) => [cmd, args])).toEqual([
      ['work_start', { url: 'https://a.example/', sites: ['https://b.example'] }],
      ['work_observe', { id: 'work-3' }],
      ['work_navigate', { id: 'work-3', kind: 'scroll-up' }],
      ['work_navigate', { id: 'work-3', kind: 'scroll-down' }],
      ['work_navigate', { id: 'work-3', kind: 'back' }],
      ['work_prepare', { id: 'work-3', action: 'fill', target: 2, value: 'x' }],
      ['work_decide', { id: 'work-3', ticket: 12, approve: false }],
      ['work_stop', { id: null }],
    ]);
  });

  it("keeps a command's own failure text and names any other failure the browser's silence", async () => {
    const bridge = installFakeBridge();
    bridge.handle('work_observe', () => {
      throw new Error('Há uma ação pendente.');
    });
    await expect(workBridge.observe('work-1')).rejects.toThrow('Há uma ação pendente.');
    bridge.outside();
    await expect(workBridge.stop('work-1')).rejects.toThrow(/^O browser não respondeu\.$/);
  });
});
