import { LockKeyhole } from 'lucide-react';

const legalPages = [
  { label: 'Termos', path: '/termos' },
  { label: 'Privacidade', path: '/privacidade' },
  { label: 'IA e imagens', path: '/ia' },
  { label: 'Contacto', path: '/contacto' },
];

// The short notice under the composer about the assistant and the connection.
export function AiNotice() {
  const encrypted = typeof location !== 'undefined' && location.protocol === 'https:';
  return (
    <details className="vb-aviso-ia">
      <summary>
        {encrypted && (
          <>
            <LockKeyhole size={12} aria-hidden />
            Ligação encriptada ·{' '}
          </>
        )}
        A Vebo é uma IA e pode cometer erros
      </summary>
      <p>
        Confirma as informações importantes. A ligação ao serviço em HTTPS usa TLS; as mensagens são processadas no
        servidor e pelos fornecedores de IA necessários à resposta. Não é encriptação ponta a ponta.
      </p>
      <p>Uma resposta aceite pelo servidor pode continuar a ser gerada depois de fechares a app. Usa Parar para a interromper.</p>
      <nav aria-label="Informação legal">
        {legalPages.map((page) => (
          <a key={page.path} href={`${__VEBO_SERVICE_ORIGIN__}${page.path}`} target="_blank" rel="noreferrer">
            {page.label}
          </a>
        ))}
      </nav>
    </details>
  );
}
