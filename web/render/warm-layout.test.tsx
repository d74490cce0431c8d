import { describe, expect, it } from 'vitest';
import { layOutSampleReply } from './warm-layout';

describe('the sample reply laid out while the page is idle', () => {
  it('holds one of each common block, hidden from everyone, and leaves nothing behind', () => {
    const before = document.body.innerHTML;
    const takeDown = layOutSampleReply('x_{i}^{2}', 'x = 1', 'python');
    const holder = document.body.lastElementChild as HTMLElement;
    expect(holder.getAttribute('aria-hidden')).toBe('true');
    expect(holder.inert).toBe(true);
    expect(holder.style.visibility).toBe('hidden');
    const kinds = ['h4.vb-heading', 'p.vb-paragraph strong', 'p em', 'code.vb-code-inline', 'a.vb-link', '.vb-math'];
    kinds.push('ul.vb-list .vb-task', 'table.vb-table', '.vb-codeblock', 'blockquote.vb-quote');
    expect(kinds.filter((selector) => !holder.querySelector(selector))).toEqual([]);
    takeDown();
    expect(document.body.innerHTML).toBe(before);
  });
});
