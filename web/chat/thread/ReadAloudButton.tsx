// Stand-in: the read-aloud button, with its final export and props; a reply shows no read-aloud button.
export interface ReadAloudButtonProps {
  id: string;
  texto: string;
}

export function ReadAloudButton(_props: ReadAloudButtonProps) {
  return null;
}
