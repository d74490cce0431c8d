import { act, fireEvent, render, screen } from '@testing-library/react';
import { useRef, useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ExitPresence } from './ExitPresence';
import { lazyComponent } from './lazy-component';
import { formatFileSize, mediaTypeLabel } from './media-types';
import { Portal } from './Portal';
import { setFieldValue } from './set-field-value';
import { foldText, initialsOf, providerLabel } from './text';
import { useFocusTrap } from './use-focus-trap';
import { useOutsideClose } from './use-outside-close';
import { usePressFeedback } from './use-press-feedback';
import { whenIdle } from './when-idle';

function transitions(duration: string, delay = '0s') {
  vi.spyOn(window, 'getComputedStyle').mockReturnValue({
    transitionDuration: duration,
    transitionDelay: delay,
    transformOrigin: '0px 0px',
  } as CSSStyleDeclaration);
}

describe('useOutsideClose', () => {
  function Popup({ close }: { close: () => void }) {
    const ref = useRef<HTMLDivElement>(null);
    useOutsideClose(true, close, ref, '.ignorar');
    return (
      <div>
        <div ref={ref}>
          <span>dentro</span>
        </div>
        <button className="ignorar">alternar</button>
        <p>fora</p>
      </div>
    );
  }

  it('closes on a press outside or Escape, not inside or on ignored elements', () => {
    const close = vi.fn();
    render(<Popup close={close} />);
    fireEvent.mouseDown(screen.getByText('dentro'));
    fireEvent.mouseDown(screen.getByText('alternar'));
    expect(close).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByText('fora'));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(close).toHaveBeenCalledTimes(2);
  });
});

describe('useFocusTrap', () => {
  function Dialog({ children }: { children?: React.ReactNode }) {
    const ref = useRef<HTMLDivElement>(null);
    useFocusTrap(ref);
    return (
      <div ref={ref} role="dialog">
        {children}
      </div>
    );
  }

  function Host() {
    const [open, setOpen] = useState(false);
    return (
      <>
        <button onClick={() => setOpen(true)}>abrir</button>
        {open && (
          <Dialog>
            <button>primeiro</button>
            <button disabled>desligado</button>
            <button onClick={() => setOpen(false)}>último</button>
          </Dialog>
        )}
      </>
    );
  }

  it('wraps Tab inside the dialog and gives the focus back when it closes', () => {
    render(<Host />);
    const opener = screen.getByText('abrir');
    opener.focus();
    fireEvent.click(opener);
    const first = screen.getByText('primeiro');
    const last = screen.getByText('último');
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(document, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(last);
    fireEvent.keyDown(document, { key: 'Tab' });
    expect(document.activeElement).toBe(first);
    last.focus();
    fireEvent.click(last);
    expect(document.activeElement).toBe(opener);
  });

  it('focuses a dialog without focusable elements itself', () => {
    render(<Dialog>só texto</Dialog>);
    const dialog = screen.getByRole('dialog');
    expect(document.activeElement).toBe(dialog);
    expect(dialog.getAttribute('tabindex')).toBe('-1');
  });
});

describe('ExitPresence', () => {
  function Toggle({ shown }: { shown: boolean }) {
    return <ExitPresence>{shown ? <div className="vb-menu">menu</div> : null}</ExitPresence>;
  }

  it('removes a child without a transition at once', () => {
    transitions('0s');
    const { rerender } = render(<Toggle shown />);
    rerender(<Toggle shown={false} />);
    expect(screen.queryByText('menu')).toBeNull();
  });

  it('keeps a leaving child marked, and drops it after 600 ms at the latest', () => {
    vi.useFakeTimers();
    transitions('2s');
    const { rerender } = render(<Toggle shown />);
    rerender(<Toggle shown={false} />);
    const wrapper = screen.getByText('menu').parentElement!;
    expect(wrapper.className).toBe('vb-saida');
    expect(wrapper.hasAttribute('data-a-sair')).toBe(true);
    expect(wrapper.getAttribute('aria-hidden')).toBe('true');
    act(() => vi.advanceTimersByTime(599));
    expect(screen.queryByText('menu')).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText('menu')).toBeNull();
  });

  it('ends the exit on the child own transitionend, and children that come back cancel it', () => {
    vi.useFakeTimers();
    transitions('.14s, .2s', '0s');
    const { rerender } = render(<Toggle shown />);
    rerender(<Toggle shown={false} />);
    rerender(<Toggle shown />);
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByText('menu').parentElement?.hasAttribute('data-a-sair')).toBe(false);

    rerender(<Toggle shown={false} />);
    fireEvent.transitionEnd(screen.getByText('menu'));
    expect(screen.queryByText('menu')).toBeNull();
  });

  it('portals into the body only once it has had children', () => {
    transitions('0s');
    const { container, rerender } = render(<Portal>{null}</Portal>);
    expect(document.body.querySelector('.vb-saida')).toBeNull();
    rerender(<Portal>
      <div>no corpo</div>
    </Portal>);
    expect(screen.getByText('no corpo').parentElement?.parentElement).toBe(document.body);
    expect(container.textContent).toBe('');
  });
});

describe('usePressFeedback', () => {
  function List() {
    usePressFeedback();
    return (
      <div data-testid="scroller" style={{ overflowY: 'auto' }}>
        <button>item</button>
      </div>
    );
  }

  function scrollable() {
    const scroller = screen.getByTestId('scroller');
    Object.defineProperty(scroller, 'scrollHeight', { value: 500 });
    Object.defineProperty(scroller, 'clientHeight', { value: 100 });
  }

  const press = (type: string, x = 10, y = 10) =>
    fireEvent(screen.getByText('item'), Object.assign(new MouseEvent(type, { bubbles: true, clientX: x, clientY: y }), {
      pointerId: 1,
      pointerType: 'touch',
      isPrimary: true,
    }));

  it('a short tap in a scrolling list still shows the mark for 120 ms', () => {
    vi.useFakeTimers();
    render(<List />);
    scrollable();
    const item = screen.getByText('item');
    press('pointerdown');
    expect(item.hasAttribute('data-premido')).toBe(false);
    act(() => vi.advanceTimersByTime(50));
    press('pointerup');
    expect(item.hasAttribute('data-premido')).toBe(true);
    act(() => vi.advanceTimersByTime(119));
    expect(item.hasAttribute('data-premido')).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(item.hasAttribute('data-premido')).toBe(false);
  });

  it('a scroll gesture of 11 px marks nothing', () => {
    vi.useFakeTimers();
    render(<List />);
    scrollable();
    press('pointerdown', 10, 10);
    press('pointermove', 10, 21);
    act(() => vi.advanceTimersByTime(200));
    press('pointerup', 10, 21);
    expect(screen.getByText('item').hasAttribute('data-premido')).toBe(false);
  });
});

describe('lazyComponent', () => {
  it('loads once, renders when it arrives, and tries again after a failure', async () => {
    let attempts = 0;
    const Lazy = lazyComponent<{ nome: string }>(async () => {
      attempts++;
      if (attempts === 1) throw new Error('rede');
      return ({ nome }) => <p>Olá {nome}</p>;
    });
    await Lazy.carregar();
    expect(attempts).toBe(1);
    // One root, so both copies show in the same commit once the component arrives.
    render(
      <>
        <Lazy nome="Ana" />
        <Lazy nome="Rui" />
      </>,
    );
    expect(await screen.findByText('Olá Ana')).toBeTruthy();
    expect(screen.getByText('Olá Rui')).toBeTruthy();
    expect(attempts).toBe(2);
  });
});

describe('whenIdle', () => {
  it('runs after at most 2.5 s without idle callbacks, and can be cancelled', () => {
    vi.useFakeTimers();
    const run = vi.fn();
    whenIdle(run);
    const cancelled = vi.fn();
    whenIdle(cancelled, 1000)();
    vi.advanceTimersByTime(2499);
    expect(run).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(run).toHaveBeenCalled();
    expect(cancelled).not.toHaveBeenCalled();
  });

  it('never runs when the user asked to save data', () => {
    vi.useFakeTimers();
    Object.defineProperty(navigator, 'connection', { value: { saveData: true }, configurable: true });
    const run = vi.fn();
    whenIdle(run, 10);
    vi.advanceTimersByTime(10_000);
    expect(run).not.toHaveBeenCalled();
    delete (navigator as { connection?: unknown }).connection;
  });
});

describe('setFieldValue', () => {
  it('changes a controlled field as typing would', () => {
    function Field() {
      const [value, setValue] = useState('');
      return <textarea aria-label="campo" value={value} onChange={(e) => setValue(e.target.value.toUpperCase())} />;
    }
    render(<Field />);
    const field = screen.getByLabelText('campo') as HTMLTextAreaElement;
    act(() => setFieldValue(field, 'olá'));
    expect(field.value).toBe('OLÁ');
    expect(document.activeElement).toBe(field);
    expect(field.selectionStart).toBe(3);
    expect(() => setFieldValue(null, 'x')).not.toThrow();
  });
});

describe('text helpers', () => {
  it.each([
    ['Ação Çedilha É', 'acao cedilha e'],
    ['Ñandú', 'nandu'],
  ])('foldText(%j) = %j', (text, folded) => {
    expect(foldText(text)).toBe(folded);
  });

  it.each([
    ['ana.silva', 'AS'],
    ['João Pedro Costa', 'JP'],
    ['. . .', '?'],
    ['123 +', '?'],
    ['maria@exemplo.pt', 'ME'],
    ['Ölaf', 'Ö'],
  ])('initialsOf(%j) = %j', (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });

  it.each([
    ['apple', 'Apple'],
    ['microsoft-entra-id', 'Microsoft'],
    ['github', 'GitHub'],
    ['gitlab', 'gitlab'],
    ['toString', 'toString'],
  ])('providerLabel(%j) = %j', (id, label) => {
    expect(providerLabel(id)).toBe(label);
  });
});

describe('file labels and sizes', () => {
  it.each([
    [1023, '1023 B'],
    [1536, '2 KB'],
    [1_572_864, '1,5 MB'],
    [1_048_576, '1 MB'],
  ])('formats %i bytes as %s', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it.each([
    ['application/pdf', 'x.bin', 'PDF'],
    ['application/x-unknown', 'notas.abcdef', 'Ficheiro'],
    ['application/x-unknown', 'dados.xyz', 'XYZ'],
    ['application/x-unknown', undefined, 'Ficheiro'],
  ])('labels %s %s as %s', (type, name, label) => {
    expect(mediaTypeLabel(type, name)).toBe(label);
  });
});
