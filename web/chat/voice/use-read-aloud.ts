// One reply's view of the shared read-aloud: its phase and failure, and the toggle.
import { useCallback, useSyncExternalStore } from 'react';
import { readAloud, type Fase, type ReadAloudController, type Synthesizer } from './read-aloud-controller';

export interface ReadAloudOfReply {
  fase: Fase;
  erro: string | null;
  alternar(texto: string, voice: Synthesizer): void;
  esquecerErro(): void;
}

export function useReadAloud(id: string, controller: ReadAloudController = readAloud): ReadAloudOfReply {
  const state = useSyncExternalStore(controller.subscrever, controller.ler);
  const reading = state.id === id;
  const alternar = useCallback(
    (texto: string, voice: Synthesizer) => {
      if (controller.ler().id === id) controller.parar();
      else controller.tocar(id, texto, voice);
    },
    [controller, id],
  );
  const esquecerErro = useCallback(() => controller.esquecerErro(id), [controller, id]);
  return {
    fase: reading ? state.fase : 'parado',
    erro: state.erro?.id === id ? state.erro.mensagem : null,
    alternar,
    esquecerErro,
  };
}
