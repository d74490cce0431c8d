// PLACEHOLDER for the read-aloud button, which arrives with its own issue and replaces this module
// (same export, same props). Until then a reply shows no read-aloud button.
export interface ReadAloudButtonProps {
  id: string;
  texto: string;
}

export function ReadAloudButton(_props: ReadAloudButtonProps) {
  return null;
}
