import { describe, expect, it } from 'vitest';
import { carriesPaymentData, redactPaymentData } from './redact';

const card = '[número de cartão removido]';
const iban = '[IBAN removido]';

describe('redactPaymentData', () => {
  it.each([
    ['a Luhn-valid card with blanks', 'paga com 4111 1111 1111 1111.', `paga com ${card}.`],
    ['hyphens', 'cartão 5500-0000-0000-0004 ok', `cartão ${card} ok`],
    ['15 digits run together', 'amex 378282246310005', `amex ${card}`],
    ['first digit 2 and 6', '2223000048400011 e 6011000990139424', `${card} e ${card}`],
    ['a failed Luhn check stays', '4111 1111 1111 1112', '4111 1111 1111 1112'],
    ['first digit outside 2–6 stays', '7000000000000005', '7000000000000005'],
    ['a 20-digit run stays', '41111111111111111111', '41111111111111111111'],
    ['digits glued to the run keep it', '04111111111111111', '04111111111111111'],
    ['two separators in a row end the run', '4111  1111 1111 1111', '4111  1111 1111 1111'],
    ['a valid card inside a longer run', 'ref 1234 4111 1111 1111 1111', `ref 1234 ${card}`],
    ['a card followed by its expiry date', '4111 1111 1111 1111 12/27', `${card} 12/27`],
    ['an IBAN in lower case with blanks, then a short word', 'iban pt50 0002 0123 1234 5678 9015 4 obrigado', `iban ${iban} obrigado`],
    ['an IBAN with letters in it', 'GB82WEST12345698765432', iban],
    ['a bad IBAN checksum stays', 'GB82 WEST 1234 5698 7654 33', 'GB82 WEST 1234 5698 7654 33'],
    ['an IBAN inside a longer word stays', 'xDE89370400440532013000', 'xDE89370400440532013000'],
    ['a valid IBAN after an invalid word', 'AB12 DE89 3704 0044 0532 0130 00', `AB12 ${iban}`],
    ['ordinary numbers stay', 'encomenda 12345, telefone 912 345 678', 'encomenda 12345, telefone 912 345 678'],
  ])('%s', (_case, text, expected) => {
    expect(redactPaymentData(text)).toBe(expected);
    expect(carriesPaymentData(text)).toBe(text !== expected);
  });
});
