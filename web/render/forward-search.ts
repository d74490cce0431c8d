// A look-ahead asked again and again by a walk that only moves forward: "the first index at or
// after `from` that qualifies". Between an index asked and its answer nothing qualifies, so a
// later question inside that stretch has the same answer, and one past a missing answer has none;
// only a question past the last answer searches again, and the searches never overlap.
export function forwardSearch(find: (from: number) => number): (from: number) => number {
  let asked = -1;
  let answer = -1;
  return (from) => {
    if (asked !== -1 && from >= asked && (answer === -1 || from <= answer)) return answer;
    asked = from;
    answer = find(from);
    return answer;
  };
}
