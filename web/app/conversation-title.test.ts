import { describe, expect, it } from 'vitest';
import { displayTitle, isDefaultTitle } from './conversation-title';

describe('titles', () => {
  it.each([
    [undefined, 'Nova conversa', true],
    ['   ', 'Nova conversa', true],
    ['  New chat ', 'Nova conversa', true],
    ['Viagem a Lisboa', 'Viagem a Lisboa', false],
  ])('displayTitle(%j) = %j', (title, shown, isDefault) => {
    expect(displayTitle(title)).toBe(shown);
    expect(isDefaultTitle(title)).toBe(isDefault);
  });
});
