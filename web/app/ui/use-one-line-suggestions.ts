import { useEffect, type RefObject } from 'react';

// Shows only the chips of the first row in every `.vb-sugestoes` strip of the container.
export function useOneLineSuggestions(container: RefObject<HTMLElement | null>, active: boolean): void {
  useEffect(() => {
    const root = container.current;
    if (!active || !root || typeof ResizeObserver === 'undefined') return;
    const apply = () => {
      for (const strip of root.querySelectorAll('.vb-sugestoes')) {
        const chips = [...strip.children] as HTMLElement[];
        for (const chip of chips) chip.hidden = false;
        if (chips.length === 0) continue;
        const firstTop = chips[0].getBoundingClientRect().top;
        for (const chip of chips) chip.hidden = chip.getBoundingClientRect().top > firstTop + 2;
      }
    };
    apply();
    const resize = new ResizeObserver(apply);
    resize.observe(root);
    const mutation = new MutationObserver(apply);
    mutation.observe(root, { childList: true, subtree: true });
    return () => {
      resize.disconnect();
      mutation.disconnect();
    };
  }, [container, active]);
}
