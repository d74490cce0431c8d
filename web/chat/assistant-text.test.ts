import { describe, expect, it } from 'vitest';
import { citationsOf, extractDocumentOffer, extractSuggestions, textOfParts } from './assistant-text';

describe('markers', () => {
  it('takes the last document offer and tidies the text', () => {
    const text = 'Aqui está.\n\n[[documento:docx:Rascunho]]\n\n\n\n[[documento:PDF: Relatório ]]\n\n';
    expect(extractDocumentOffer(text)).toEqual({ clean: 'Aqui está.', doc: { format: 'pdf', title: 'Relatório' } });
    expect(extractDocumentOffer('[[documento:zip:x]]').doc).toBeNull();
  });

  it.each([
    ['[[sugestões: a | Ver mais | Outra pergunta]]', ['Ver mais', 'Outra pergunta']],
    ['[[SUGESTOES:Um, Dois tempos, Três casas, Quatro]]', ['Dois tempos', 'Três casas', 'Quatro']],
    ['[[sugestoes:primeira|segunda]] [[sugestoes:terceira|quarta]]', ['terceira', 'quarta']],
    [`[[sugestoes:${'x'.repeat(81)}|curta]]`, ['curta']],
  ])('suggestions of %j', (marker, suggestions) => {
    expect(extractSuggestions(`Resposta.\n\n${marker}\n`)).toEqual({ clean: 'Resposta.', suggestions });
  });
});

describe('parts', () => {
  it('joins the text parts and picks the citations', () => {
    const parts = [
      { type: 'text' as const, text: 'Olá ' },
      { type: 'citation' as const, url: 'https://a' },
      { type: 'text' as const, text: 'mundo' },
    ];
    expect(textOfParts(parts)).toBe('Olá mundo');
    expect(citationsOf(parts)).toEqual([{ type: 'citation', url: 'https://a' }]);
  });
});
