// The takeover request: the agent needs the user to do a step in the task's browser.
const signInReason = /\b(inici(e|ar|a)s?\s+sess[ãa]o|login|entrar|autentica|palavra-passe|password|credenciais)/i;

export function TakeoverCard({ request, canTake, onTake }: { request: { motivo: string; site: string }; canTake: boolean; onTake(): void }) {
  return (
    <div className="vb-work-assumir" role="group" aria-label="O agente precisa de ti">
      <p className="vb-work-confirm-title">{`O agente precisa de ti${request.site ? ` em ${request.site}` : ''}`}</p>
      {request.motivo && <p>{request.motivo}</p>}
      <p>Fazes esse passo no browser da tarefa e devolves-lho. O agente fica em pausa, os prazos também, e nunca vê o que escreves.</p>
      {canTake && (
        <button type="button" className="is-primary" onClick={onTake}>
          {signInReason.test(request.motivo) ? 'Entrar' : 'Assumir o browser'}
        </button>
      )}
    </div>
  );
}
