// Texts a task view shows that it makes out of the service's: notes cleaned of what the agent
// meant for itself, the created-files count, the elapsed time and the numbered sources of a result.

const modelInstruction =
  /\b(?:diz(?:-lhe)? ao utilizador|explica ao utilizador|na (?:tua )?resposta\b|nota para a resposta|não repitas|não voltes a|responde já|usa as que existem)/i;

// Sentences the model wrote for itself ("diz ao utilizador…") are dropped; other text stays.
export function withoutModelInstructions(text: string): string {
  if (!modelInstruction.test(text)) return text;
  return text
    .split('\n')
    .map((line) =>
      line
        .split(/(?<=[.!?…])\s+/)
        .filter((sentence) => !modelInstruction.test(sentence))
        .join(' ')
        .trim(),
    )
    .filter((line) => line !== '')
    .join('\n');
}

const noImageClaim = /\b(n[ãa]o foi criada nenhuma imagem|nenhuma imagem (foi )?criada)\b\.?/gi;
const noFileClaim = /\b(n[ãa]o foi criado nenhum ficheiro|nenhum ficheiro (foi )?criado)\b\.?/gi;

export interface FileCounts {
  images: number;
  others: number;
}

// A claim that nothing was created is dropped when files exist after all.
export function withoutNothingCreated(text: string, counts: FileCounts): string {
  let out = text;
  if (counts.images > 0) out = out.replace(noImageClaim, '');
  if (counts.others > 0) out = out.replace(noFileClaim, '');
  if (out === text) return text;
  return out
    .split('\n')
    .map((line) => line.replace(/\s+/g, ' ').trim().replace(/\s*[:—–-]$/, ''))
    .filter((line) => line !== '')
    .join('\n');
}

export function createdFilesText({ images, others }: FileCounts): string {
  const imageText = images === 1 ? '1 imagem' : `${images} imagens`;
  const fileText = others === 1 ? '1 ficheiro' : `${others} ficheiros`;
  if (images > 0 && others > 0) return `${imageText} e ${fileText} criados`;
  if (images > 0) return `${imageText} ${images === 1 ? 'criada' : 'criadas'}`;
  if (others > 0) return `${fileText} ${others === 1 ? 'criado' : 'criados'}`;
  return '';
}

// The calm form of an end note or of a stop: cleaned, without a leading "parei:", one line.
export function calmText(text: string, counts: FileCounts): string {
  const joined = withoutNothingCreated(text, counts)
    .split('\n')
    .map((line) => line.replace(/^\s*parei:\s*/i, ''))
    .join(' ')
    .trim();
  return joined.charAt(0).toUpperCase() + joined.slice(1);
}

// "42 s", "3 min 5 s" (seconds only while running), "2 h 10 min".
export function elapsedText(ms: number, withSeconds: boolean): string {
  const seconds = Math.max(1, Math.round(ms / 1000));
  if (seconds < 60) return `${seconds} s`;
  if (seconds < 3600) {
    const minutes = Math.floor(seconds / 60);
    const rest = seconds % 60;
    return withSeconds && rest !== 0 ? `${minutes} min ${rest} s` : `${minutes} min`;
  }
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  return minutes !== 0 ? `${hours} h ${minutes} min` : `${hours} h`;
}

const sourcesHeading = /^#{1,4}\s*Fontes\b.*$/m;
const numberedSource = /^\s*(\d{1,2})[.)]\s*.*?\[[^\]]*\]\((https?:\/\/[^)\s]+)\)/gm;

// "[n]" marks above a "Fontes" heading become links to the numbered sources listed under it. The
// link is labelled with the number alone: the renderer reads brackets inside a link's text as a
// citation mark or as mathematics.
export function numberSources(result: string): string {
  const heading = sourcesHeading.exec(result);
  if (!heading) return result;
  const above = result.slice(0, heading.index);
  const below = result.slice(heading.index);
  const addresses = new Map<string, string>();
  for (const match of below.matchAll(numberedSource)) if (!addresses.has(match[1])) addresses.set(match[1], match[2]);
  if (addresses.size === 0) return result;
  const linked = above.replace(/\[(\d{1,2})\](?![(:])/g, (whole, n: string) => {
    const address = addresses.get(n);
    return address ? `[${n}](${address})` : whole;
  });
  return linked + below;
}
