// git's commit formats, read as git reads them, placeholder by placeholder. A history may hold
// signed commits whether or not any setting says so, and the "%G" placeholders have git check each
// signature with gpg, gpgsm or ssh-keygen, which parse bytes the repository chose and set up the
// user's keyring; "%(describe)" starts another git. Only placeholders known to start nothing pass:
// anything else, or anything this reading does not know, makes the command ask.

// After "%": the placeholders that only print what git has already read.
const commitPlaceholders = new Set([...'HhTtPpmdDSesfbBN', ...[...'dDnNeEs'].map((c) => `g${c}`), ...[...'ac'].flatMap((who) => [...'nNeElLdDrtiIsh'].map((c) => who + c))]);
const simplePlaceholder = /^[A-Za-z]{1,2}/;

// The forms with arguments. Their arguments never hold a "%": where git refuses the arguments it
// reads on after the "%", so a placeholder hidden inside them would still count.
const argumentForms: RegExp[] = [
  /^n/,
  /^x[0-9a-fA-F]{2}/,
  /^C(?:red|green|blue|reset|\([^)%]*\))/,
  // Wrapping and padding, with widths small enough for any output.
  /^w\((?:\d{1,4}(?:,\d{1,4}(?:,\d{1,4})?)?)?\)/,
  /^(?:<|>|>>|><)\|?\([1-9]\d{0,3}(?:,(?:trunc|ltrunc|mtrunc))?\)/,
];
const trailersForm = /^\(trailers(?::[^)%]*)?\)/;

// How many characters after a "%" one admitted placeholder takes, or 0 when it is not admitted.
function placeholderLength(rest: string): number {
  if (rest.startsWith('%')) return 1;
  for (const form of argumentForms) {
    const match = form.exec(rest);
    if (match) return match[0].length;
  }
  // "%+", "%-" and "% " change the line around the placeholder that follows.
  const magic = rest !== '' && '+- '.includes(rest[0]) ? 1 : 0;
  const body = rest.slice(magic);
  const trailers = trailersForm.exec(body)?.[0];
  if (trailers) return magic + trailers.length;
  const name = simplePlaceholder.exec(body)?.[0] ?? '';
  // Two letters where git reads two ("%ad"), else one ("%s" in "%sx").
  if (commitPlaceholders.has(name)) return magic + name.length;
  if (commitPlaceholders.has(name[0])) return magic + 1;
  return 0;
}

// Whether every "%" of a text starts a placeholder that starts nothing.
export function formatStartsNothing(format: string): boolean {
  for (let at = format.indexOf('%'); at !== -1; at = format.indexOf('%', at)) {
    const length = placeholderLength(format.slice(at + 1));
    if (length === 0) return false;
    at += 1 + length;
  }
  return true;
}

// git's own formats; a name outside the list may be a "pretty.<name>" of the user's settings, and
// git takes any beginning of a name ("--pretty=f" is "fuller", or an alias "f").
const builtinFormats = new Set(['oneline', 'short', 'medium', 'full', 'fuller', 'reference', 'email', 'mboxrd', 'raw']);

// Whether the arguments of "git log", "git show" or "git shortlog" name only formats that start
// nothing. Every argument with a "%" is read as a format, wherever it stands: a search pattern
// with one may ask, but no format slips by under an option spelled some other way.
export function commitFormatsStartNothing(args: string[]): boolean {
  return args.every((arg) => {
    if (arg.includes('%')) return formatStartsNothing(arg);
    const named = /^--(?:pretty|format)=(.*)$/s.exec(arg)?.[1];
    if (named === undefined || named === '' || /^t?format:/.test(named)) return true;
    return builtinFormats.has(named);
  });
}
