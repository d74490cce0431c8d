// Numbers as a reader in Portugal writes them: a decimal comma, grouped thousands, and no more
// decimals than asked for (none added).
const formats = new Map<number, Intl.NumberFormat>();

export function formatNumber(value: number, decimals = 2): string {
  let format = formats.get(decimals);
  if (!format) {
    format = new Intl.NumberFormat('pt-PT', { maximumFractionDigits: decimals });
    formats.set(decimals, format);
  }
  return format.format(value);
}
