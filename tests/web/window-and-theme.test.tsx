import { act, fireEvent, render, screen } from '@testing-library/react';
import { useContext } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { chromeSlots, portalsActive, ToolbarPortal } from '../../web/app/frame/chrome-slots';
import { DesktopWindow, startsWindowDrag } from '../../web/app/frame/DesktopWindow';
import { applyTheme, readTheme, themeStorageKey, type ThemeChoice } from '../../web/app/frame/theme';
import { ThemeControl } from '../../web/app/frame/ThemeControl';
import { applyPlatformClasses } from '../../web/app/platform';
import { Toasts } from '../../web/app/ui/Toasts';
import {
  PlatformProvider,
  TransportProvider,
  useOptionalPlatform,
  useOptionalTransport,
  usePlatform,
  useTransport,
} from '../../web/app/providers';
import { installFakeBridge } from '../../web/test/fake-bridge';
import { FakeService, FakeTransport } from '../../web/test/fake-service';

const root = () => document.documentElement;

function themeBridge() {
  return installFakeBridge()
    .handle('plugin:app|set_app_theme', () => null)
    .handle('sync_window_chrome', () => null);
}

describe('theme', () => {
  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['Dark', 'system'],
    ['system', 'system'],
    [null, 'system'],
  ])('a stored %j reads as %j', (stored, choice) => {
    if (stored !== null) localStorage.setItem(themeStorageKey, stored);
    expect(readTheme()).toBe(choice);
  });

  it('reads "system" when storage fails', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(readTheme()).toBe('system');
  });

  it.each<[ThemeChoice, string | null, string | null, string | null]>([
    ['light', 'light', 'light', 'light'],
    ['dark', 'dark', 'dark', 'dark'],
    ['system', null, null, null],
  ])('applyTheme(%j): data-theme %j, stored %j, set_app_theme %j, then the chrome', async (choice, attribute, stored, argument) => {
    const bridge = themeBridge();
    localStorage.setItem(themeStorageKey, 'dark');
    root().setAttribute('data-theme', 'dark');
    applyTheme(choice);
    expect(root().getAttribute('data-theme')).toBe(attribute);
    expect(localStorage.getItem(themeStorageKey)).toBe(stored);
    await vi.waitFor(() => expect(bridge.calls.map((c) => c.cmd)).toEqual(['plugin:app|set_app_theme', 'sync_window_chrome']));
    expect(bridge.callsTo('plugin:app|set_app_theme')).toEqual([{ theme: argument }]);
  });

  it('a stored value that is not a theme is removed at boot', () => {
    themeBridge();
    localStorage.setItem(themeStorageKey, 'sepia');
    applyTheme(readTheme());
    expect(localStorage.getItem(themeStorageKey)).toBeNull();
    expect(root().hasAttribute('data-theme')).toBe(false);
  });

  it('does not sync the chrome when the theme call fails, and fails silently', async () => {
    const bridge = installFakeBridge().handle('plugin:app|set_app_theme', () => {
      throw new Error('refused');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(() => applyTheme('dark')).not.toThrow();
    expect(root().getAttribute('data-theme')).toBe('dark');
    await vi.waitFor(() => expect(bridge.callsTo('plugin:app|set_app_theme')).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(bridge.callsTo('sync_window_chrome')).toEqual([]);
  });

  it('is silent outside the desktop', () => {
    installFakeBridge().outside();
    expect(() => applyTheme('light')).not.toThrow();
    expect(root().getAttribute('data-theme')).toBe('light');
  });

  it('ThemeControl shows the stored choice and applies a new one', async () => {
    const bridge = themeBridge();
    localStorage.setItem(themeStorageKey, 'dark');
    render(<ThemeControl />);
    const group = screen.getByRole('radiogroup', { name: 'Aparência da aplicação' });
    expect(group.className).toBe('vb-theme-control');
    const radios = screen.getAllByRole('radio');
    expect(radios.map((r) => r.getAttribute('aria-label'))).toEqual(['Sistema', 'Claro', 'Escuro']);
    expect(radios.map((r) => r.getAttribute('aria-checked'))).toEqual(['false', 'false', 'true']);
    fireEvent.click(screen.getByRole('radio', { name: 'Sistema' }));
    expect(screen.getByRole('radio', { name: 'Sistema' }).className).toBe('is-active');
    expect(root().hasAttribute('data-theme')).toBe(false);
    expect(localStorage.getItem(themeStorageKey)).toBeNull();
    await vi.waitFor(() => expect(bridge.callsTo('plugin:app|set_app_theme')).toEqual([{ theme: null }]));
  });
});

describe('platform classes', () => {
  it.each([
    ['MacIntel', true, 'is-mac has-vibrancy'],
    ['MacIntel', false, 'is-mac'],
    ['Linux x86_64', true, ''],
  ])('%s inside the desktop %j gives %j', (platform, inside, classes) => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform);
    if (inside) installFakeBridge();
    applyPlatformClasses();
    expect(root().className).toBe(classes);
  });
});

describe('DesktopWindow', () => {
  function windowBridge() {
    return installFakeBridge()
      .handle('plugin:window|is_fullscreen', () => false)
      .handle('plugin:window|minimize', () => null)
      .handle('plugin:window|toggle_maximize', () => null)
      .handle('plugin:window|close', () => null)
      .handle('plugin:window|start_dragging', () => null);
  }

  it('draws its own caption buttons off macOS, each calling its window command', async () => {
    const bridge = windowBridge();
    const { container } = render(<DesktopWindow>conteúdo</DesktopWindow>);
    expect(container.firstElementChild?.className).toBe('vb-desktop-window is-windows');
    for (const [label, cmd] of [
      ['Minimizar janela', 'plugin:window|minimize'],
      ['Maximizar ou restaurar janela', 'plugin:window|toggle_maximize'],
      ['Fechar janela', 'plugin:window|close'],
    ]) {
      fireEvent.click(screen.getByRole('button', { name: label }));
      await vi.waitFor(() => expect(bridge.callsTo(cmd)).toEqual([{ label: 'main' }]));
    }
    expect(screen.getByText('conteúdo').className).toBe('vb-window-content');
  });

  it('has no caption buttons on macOS', () => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue('MacIntel');
    windowBridge();
    const { container } = render(<DesktopWindow acessorio={<span>botão</span>} />);
    expect(container.firstElementChild?.className).toBe('vb-desktop-window is-mac');
    expect(screen.queryAllByRole('button')).toEqual([]);
    expect(screen.getByText('botão').parentElement?.className).toBe('vb-window-acessorio');
  });

  it('shows a notice when a window action fails', async () => {
    windowBridge().handle('plugin:window|close', () => {
      throw new Error('no window');
    });
    render(
      <DesktopWindow>
        <Toasts />
      </DesktopWindow>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Fechar janela' }));
    expect(await screen.findByText('Não foi possível controlar a janela.')).toBeTruthy();
  });

  it('does nothing outside the desktop', () => {
    const bridge = windowBridge();
    bridge.outside();
    render(<DesktopWindow />);
    fireEvent.click(screen.getByRole('button', { name: 'Minimizar janela' }));
    fireEvent.mouseDown(document.querySelector('.vb-window-chrome')!, { button: 0, detail: 1 });
    expect(bridge.calls).toEqual([]);
  });

  it('drags on a single press of empty chrome and maximises on a double press', async () => {
    const bridge = windowBridge();
    render(<DesktopWindow />);
    const chrome = document.querySelector('.vb-window-chrome')!;
    fireEvent.mouseDown(chrome, { button: 0, detail: 1 });
    fireEvent.mouseDown(chrome, { button: 0, detail: 2 });
    fireEvent.mouseDown(chrome, { button: 2, detail: 1 });
    await vi.waitFor(() => expect(bridge.callsTo('plugin:window|toggle_maximize')).toHaveLength(1));
    expect(bridge.callsTo('plugin:window|start_dragging')).toHaveLength(1);
  });

  it.each([
    ['empty chrome', '<div id="t"></div>', 0, true],
    ['the secondary button', '<div id="t"></div>', 2, false],
    ['a button', '<button id="t"></button>', 0, false],
    ['an icon inside a button', '<button><svg id="t"></svg></button>', 0, false],
    ['a link', '<a href="#" id="t">x</a>', 0, false],
    ['a field', '<input id="t">', 0, false],
    ['a text area', '<textarea id="t"></textarea>', 0, false],
    ['a select', '<select id="t"></select>', 0, false],
    ['a role=button', '<div role="button"><span id="t"></span></div>', 0, false],
    ['a menu', '<div role="menu"><span id="t"></span></div>', 0, false],
    ['a list box', '<div role="listbox"><span id="t"></span></div>', 0, false],
  ])('a press on %s starts a drag: %j', (_name, html, button, drags) => {
    document.body.innerHTML = html;
    expect(startsWindowDrag({ button, target: document.getElementById('t') })).toBe(drags);
  });

  it('tracks fullscreen after every resize and drops answers after unmount', async () => {
    let fullscreen = false;
    const bridge = windowBridge().handle('plugin:window|is_fullscreen', () => fullscreen);
    const { container, unmount } = render(<DesktopWindow />);
    await vi.waitFor(() => expect(bridge.listening.has('vebo://resize')).toBe(true));
    fullscreen = true;
    act(() => bridge.emit('vebo://resize', { width: 1920, height: 1080 }));
    await vi.waitFor(() => expect(container.firstElementChild?.classList.contains('is-fullscreen')).toBe(true));
    unmount();
    expect(bridge.listening.has('vebo://resize')).toBe(false);
  });
});

describe('chrome slots and portals', () => {
  it('renders in place outside a window, into the slot inside one, and nowhere when inactive', async () => {
    installFakeBridge().outside();
    const outside = render(<ToolbarPortal>fora</ToolbarPortal>);
    expect(outside.container.textContent).toBe('fora');
    outside.unmount();

    render(
      <DesktopWindow>
        <ToolbarPortal>
          <span>na barra</span>
        </ToolbarPortal>
        <portalsActive.Provider value={false}>
          <ToolbarPortal>escondido</ToolbarPortal>
        </portalsActive.Provider>
      </DesktopWindow>,
    );
    expect(screen.getByText('na barra').parentElement?.className).toBe('vb-window-toolbar-slot');
    expect(screen.queryByText('escondido')).toBeNull();
  });

  it('gives no record outside a window and one from the first render inside', () => {
    const seen: unknown[] = [];
    const Probe = () => {
      seen.push(useContext(chromeSlots));
      return null;
    };
    render(<Probe />);
    render(
      <DesktopWindow>
        <Probe />
      </DesktopWindow>,
    );
    expect(seen[0]).toBeNull();
    expect(seen[1]).toEqual({ sidebar: null, toolbar: null });
  });
});

describe('providers', () => {
  it.each([
    ['useTransport', useTransport, 'useTransport tem de estar dentro de <TransportProvider>'],
    ['usePlatform', usePlatform, 'usePlatform tem de estar dentro de <PlatformProvider>'],
  ])('%s outside its provider fails loudly', (_name, hook, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const Probe = () => (hook(), null);
    expect(() => render(<Probe />)).toThrow(message);
  });

  it('hands the injected client and adapter down, and null to the optional hooks outside', () => {
    const transport = new FakeTransport(new FakeService());
    const adapter = { navigate: vi.fn(), replaceUrl: vi.fn(), copyText: vi.fn() };
    const seen: unknown[] = [];
    const Probe = () => (seen.push(useTransport(), usePlatform(), null), null);
    const Optional = () => (seen.push(useOptionalTransport(), useOptionalPlatform()), null);
    render(
      <TransportProvider transport={transport}>
        <PlatformProvider adapter={adapter}>
          <Probe />
        </PlatformProvider>
      </TransportProvider>,
    );
    render(<Optional />);
    expect(seen).toEqual([transport, adapter, null, null, null]);
  });
});
