import { act, fireEvent, render, screen } from '@testing-library/react';
import { Settings2 } from 'lucide-react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { FakeService, jsonResponse } from '../../test/fake-service';
import { SettingsFrame, type SettingsFrameItem } from './frame/SettingsFrame';
import { settingsNavItems } from './nav-items';
import { countText, twoStepText, type SecuritySummary } from './security-summary';
import { SaveBar } from './SaveBar';
import { SettingsDialog, type SettingsDialogProps } from './SettingsDialog';
import { idleUpdateManager, inertHostedParts } from '../../test/settings-hosted';

// The frame and the save bar, wrapped to count how often they are drawn.
vi.mock('./frame/SettingsFrame', async (original) => {
  const frame = await original<typeof import('./frame/SettingsFrame')>();
  return { ...frame, SettingsFrame: vi.fn(frame.SettingsFrame) };
});
vi.mock('./SaveBar', async (original) => {
  const bar = await original<typeof import('./SaveBar')>();
  return { ...bar, SaveBar: vi.fn(bar.SaveBar) };
});

// jsdom has the element but not its modal behaviour.
beforeAll(() => {
  HTMLDialogElement.prototype.showModal = function showModal(this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  HTMLDialogElement.prototype.close = function close(this: HTMLDialogElement) {
    this.removeAttribute('open');
  };
});

const visibleLabels = () => [...document.querySelectorAll('.vb-preferences-nav button')].map((b) => b.textContent);

// The frame shows its element in the task after it draws.
const shown = () => act(() => new Promise<void>((done) => setTimeout(done)));

describe('the settings frame', () => {
  const renderFrame = async (props: Partial<Parameters<typeof SettingsFrame>[0]> = {}) => {
    const onClose = vi.fn();
    const view = render(
      <SettingsFrame open active="general" items={settingsNavItems} onSelect={() => {}} onClose={onClose} {...props}>
        <p>conteúdo</p>
      </SettingsFrame>,
    );
    await shown();
    const dialog = document.querySelector('dialog')!;
    const search = screen.getByLabelText('Procurar nas definições');
    return { view, dialog, search, onClose };
  };

  it('finds sections by label, alias or group, ignoring accents, and says when nothing matches', async () => {
    const { search } = await renderFrame();
    fireEvent.change(search, { target: { value: ' tema ' } });
    expect(visibleLabels()).toEqual(['Aparência']);
    fireEvent.change(search, { target: { value: 'seguranca' } });
    expect(visibleLabels()).toEqual(['Segurança']);
    fireEvent.change(search, { target: { value: 'xyz' } });
    expect(visibleLabels()).toEqual([]);
    expect(document.querySelector('.vb-preferences-empty')?.textContent).toBe('Sem resultados. Experimenta “tema”, “conta” ou “dados”.');
    expect(document.querySelector('.vb-preferences-group')).toBeNull();
  });

  it('shows a group heading once for neighbours of one group', async () => {
    const items: SettingsFrameItem[] = [
      { id: 'a', label: 'Alfa', icon: Settings2, group: 'G1' },
      { id: 'b', label: 'Beta', icon: Settings2, group: 'G1' },
      { id: 'c', label: 'Gama', icon: Settings2, group: 'G2' },
    ];
    await renderFrame({ items, active: 'c' });
    expect([...document.querySelectorAll('.vb-preferences-group')].map((g) => g.textContent)).toEqual(['G1', 'G2']);
    // The heading names the active item even when the search hides it.
    fireEvent.change(screen.getByLabelText('Procurar nas definições'), { target: { value: 'alfa' } });
    expect(document.querySelector('.vb-preferences-header h2')?.textContent).toBe('Gama');
  });

  it('asks its owner to close on Escape and on a click outside its box, never closing by itself', async () => {
    const { dialog, onClose } = await renderFrame();
    const cancel = new Event('cancel', { cancelable: true });
    dialog.dispatchEvent(cancel);
    expect(cancel.defaultPrevented).toBe(true);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(dialog.hasAttribute('open')).toBe(true);

    vi.spyOn(dialog, 'getBoundingClientRect').mockReturnValue({ left: 100, top: 100, right: 500, bottom: 400 } as DOMRect);
    // A press that began inside and ended on the element itself, within its box: not a backdrop click.
    fireEvent.click(dialog, { clientX: 300, clientY: 200 });
    fireEvent.click(screen.getByText('conteúdo'), { clientX: 50, clientY: 50 });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(dialog, { clientX: 50, clientY: 50 });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('empties the search at each opening and closes the element when the owner says so', async () => {
    const { view, search, dialog } = await renderFrame();
    fireEvent.change(search, { target: { value: 'tema' } });
    view.rerender(<SettingsFrame open={false} active="general" items={settingsNavItems} onSelect={() => {}} onClose={() => {}} />);
    expect(dialog.hasAttribute('open')).toBe(false);
    view.rerender(<SettingsFrame open active="general" items={settingsNavItems} onSelect={() => {}} onClose={() => {}} />);
    await shown();
    expect(dialog.hasAttribute('open')).toBe(true);
    expect((screen.getByLabelText('Procurar nas definições') as HTMLInputElement).value).toBe('');
    expect(visibleLabels()).toHaveLength(12);
  });
});

describe('the settings frame in a narrow window', () => {
  it('moves between the list and the section with the focus on the back button, then on the active item', () => {
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query === '(max-width: 800px)', media: query }));
    const onSelect = vi.fn();
    const view = render(<SettingsFrame open active="general" items={settingsNavItems} onSelect={onSelect} onClose={() => {}} />);
    const layout = document.querySelector('.vb-preferences-layout')!;
    expect(document.activeElement).not.toBe(screen.getByLabelText('Procurar nas definições'));
    expect(layout.getAttribute('data-mobile-detail')).toBe('false');
    fireEvent.click(screen.getByText('Conta'));
    expect(onSelect).toHaveBeenCalledWith('account');
    view.rerender(<SettingsFrame open active="account" items={settingsNavItems} onSelect={onSelect} onClose={() => {}} />);
    expect(layout.getAttribute('data-mobile-detail')).toBe('true');
    expect(document.activeElement).toBe(screen.getByLabelText('Voltar às definições'));
    fireEvent.click(screen.getByLabelText('Voltar às definições'));
    expect(layout.getAttribute('data-mobile-detail')).toBe('false');
    expect(document.activeElement?.textContent).toBe('Conta');
    vi.unstubAllGlobals();
  });
});

describe('the security counts', () => {
  const summary: SecuritySummary = { twoStep: true, methods: 0, devices: 1, sessions: 2, apiKeys: 0, apps: null };
  it.each([
    [null, 3, '…'],
    [summary, null, '—'],
    [summary, 0, 'Nenhuma'],
    [summary, 1, '1 chave'],
    [summary, 2, '2 chaves'],
  ])('read %#', (s, count, text) => {
    expect(countText(s, count, { one: 'chave', many: 'chaves', zero: 'Nenhuma' })).toBe(text);
  });
  it('say the two-step state with its methods', () => {
    expect(twoStepText(summary)).toBe('Ativa · Nenhum');
    expect(twoStepText({ ...summary, twoStep: false })).toBe('Desligada');
    expect(twoStepText({ ...summary, twoStep: null })).toBe('—');
  });
});



function serviceWith(settings: Record<string, unknown> = { aboutUser: 'Olá' }) {
  return new FakeService()
    .on('GET', '/api/settings', () => jsonResponse({ settings }))
    .on('GET', '/api/usage', () => jsonResponse({ summary: { inputTokens: 1234, outputTokens: 5, costUsd: 1.5 } }))
    .on('GET', '/api/account/connections', () => jsonResponse({ providers: [] }))
    .on('GET', '/api/models', () => jsonResponse({ models: [] }));
}

function renderDialog(service: FakeService, props: Partial<SettingsDialogProps> = {}) {
  vi.stubGlobal('fetch', service.fetch);
  const all: SettingsDialogProps = {
    open: true,
    onClose: () => {},
    serverUrl: 'http://fake.service',
    token: 't',
    user: { name: 'Ana Sousa', email: 'ana@exemplo.pt' },
    hasPassword: true,
    emailVerified: true,
    onUnauthorized: () => {},
    onOpenWeb: () => {},
    onOpenConversation: () => {},
    atualizacoes: idleUpdateManager,
    hosted: inertHostedParts,
    ...props,
  };
  const view = render(<SettingsDialog {...all} />);
  return { view, props: all, rerender: (more: Partial<SettingsDialogProps>) => view.rerender(<SettingsDialog {...all} {...more} />) };
}

const about = () => screen.findByLabelText<HTMLTextAreaElement>('Sobre ti');
const reads = (service: FakeService) => service.requests.filter((r) => r.path === '/api/settings' && r.method === 'GET').length;

describe('the settings dialog', () => {
  it('reads the account once per mounting, keeps unsaved text across closing, and discards it', async () => {
    const service = serviceWith();
    const { rerender } = renderDialog(service, { open: false });
    expect(reads(service)).toBe(0);
    rerender({ open: true });
    fireEvent.change(await about(), { target: { value: 'Olá, sou a Ana' } });
    // The dialog hears of the box's text at the next frame.
    expect(await screen.findByText('Alterações por guardar')).toBeTruthy();
    rerender({ open: false });
    rerender({ open: true, section: 'appearance' });
    expect(screen.getByText('Alterações por guardar')).toBeTruthy();
    expect(reads(service)).toBe(1);
    rerender({ open: true, section: 'general' });
    expect((await about()).value).toBe('Olá, sou a Ana');
    fireEvent.click(screen.getByText('Descartar'));
    expect((await about()).value).toBe('Olá');
    expect(screen.queryByText('Alterações por guardar')).toBeNull();
  });

  it.each([
    ['success', () => jsonResponse({ settings: { aboutUser: 'Novo texto' } }), 'Alterações guardadas na tua conta.', false],
    ['a reply without the record', () => jsonResponse({}), 'Alterações guardadas na tua conta.', true],
    ['a refusal', () => jsonResponse({ error: 'não' }, { status: 500 }), 'Não foi possível guardar. As tuas alterações continuam aqui.', true],
    ['no reply at all', () => Promise.reject(new TypeError('Load failed')), 'Load failed', true],
  ])('saves both texts from the save bar: %s', async (_case, reply, message, barStays) => {
    const service = serviceWith().on('PATCH', '/api/settings', reply);
    renderDialog(service);
    fireEvent.change(await about(), { target: { value: 'Novo texto' } });
    fireEvent.click(await screen.findByText('Guardar'));
    await screen.findByText(message);
    const patch = service.requests.find((r) => r.method === 'PATCH')!;
    expect(patch.body).toEqual({ aboutUser: 'Novo texto', customInstructions: '' });
    expect(patch.headers.authorization).toBe('Bearer t');
    expect(!!screen.queryByText('Alterações por guardar')).toBe(barStays);
    expect((await about()).value).toBe('Novo texto');
  });

  it.each([
    ['Sobre ti', 'general'],
    ['Instruções personalizadas', 'personalization'],
  ])('redraws only the box and its counter while "%s" is typed in, the save bar once it shows', async (label, section) => {
    renderDialog(serviceWith(), { section });
    const box = await screen.findByLabelText<HTMLTextAreaElement>(label);
    await shown(); // the other reads of the account land
    const frameDraws = vi.mocked(SettingsFrame).mock.calls.length;
    const barDraws = vi.mocked(SaveBar).mock.calls.length;
    for (const text of ['N', 'No', 'Nov', 'Novo']) {
      fireEvent.change(box, { target: { value: text } });
      await act(() => new Promise<void>((done) => requestAnimationFrame(() => done())));
    }
    expect(await screen.findByText('Alterações por guardar')).toBeTruthy();
    expect(screen.getByText(/^4 \/ /u)).toBeTruthy();
    expect(vi.mocked(SettingsFrame).mock.calls.length).toBe(frameDraws);
    expect(vi.mocked(SaveBar).mock.calls.length).toBe(barDraws + 1);
  });

  it('signs out on a 401 and offers a retry after a failed read', async () => {
    const onUnauthorized = vi.fn();
    let fail = true;
    const service = serviceWith().on('GET', '/api/settings', () =>
      fail ? jsonResponse({ error: 'x' }, { status: 401 }) : jsonResponse({ settings: { aboutUser: 'ok' } }),
    );
    renderDialog(service, { onUnauthorized });
    await screen.findByText('Não foi possível carregar as preferências da conta.');
    expect(onUnauthorized).toHaveBeenCalled();
    expect(screen.queryByLabelText('Sobre ti')).toBeNull();
    fail = false;
    fireEvent.click(screen.getByText('Tentar novamente'));
    expect((await about()).value).toBe('ok');
    expect(screen.queryByText('Não foi possível carregar as preferências da conta.')).toBeNull();
  });

  it('drops a read that a newer one overtook', async () => {
    let release: (r: Response) => void = () => {};
    let calls = 0;
    const service = serviceWith().on('GET', '/api/settings', () => {
      calls += 1;
      if (calls === 1) return new Promise<Response>((done) => (release = done));
      return jsonResponse({ settings: { aboutUser: 'novo' } });
    });
    const { rerender } = renderDialog(service, { token: 'a' });
    rerender({ token: 'b' });
    expect((await about()).value).toBe('novo');
    await act(async () => release(jsonResponse({ settings: { aboutUser: 'velho' } })));
    expect((await about()).value).toBe('novo');
  });
});
