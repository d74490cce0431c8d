import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { TransportProvider } from '../../app/providers';
import { FakeService, FakeTransport } from '../../test/fake-service';
import { ReadAloudButton } from './ReadAloudButton';

describe('ReadAloudButton', () => {
  it('shows nothing without a service client', () => {
    const { container } = render(<ReadAloudButton id="m1" texto="Olá." />);
    expect(container.innerHTML).toBe('');
  });

  it('shows for six seconds that a reply has nothing to speak', () => {
    vi.useFakeTimers();
    const service = new FakeService();
    render(
      <TransportProvider transport={new FakeTransport(service)}>
        <ReadAloudButton id="m1" texto={'```\nx = 1\n```'} />
      </TransportProvider>,
    );
    const button = screen.getByRole('button', { name: 'Ouvir' });
    expect(button.className).toBe('vb-action-btn vb-ouvir');
    fireEvent.click(button);
    expect(screen.getByRole('alert').textContent).toBe('Esta resposta não tem texto para ouvir.');
    act(() => vi.advanceTimersByTime(5_900));
    expect(screen.queryByRole('alert')).not.toBeNull();
    act(() => vi.advanceTimersByTime(200));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(service.requests).toEqual([]);
  });
});
