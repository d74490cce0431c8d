// The two scripts that the page check runs inside every page it checks. They are texts, sent to
// the headless browser as they are written here.

// Added to every new document before the page's own scripts: it records the canvas contexts that
// the browser refused and the promise rejections that nothing handled, and keeps WebGL drawing
// buffers so that the probe can sample them.
export const pageRecorderScript = `(() => {
  const registo = { contextos: [], rejeicoes: [] };
  window.__veboPagina = registo;
  const obter = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (tipo, atributos) {
    const texto = String(tipo);
    let argumentos = arguments;
    if (/webgl/i.test(texto)) {
      const copia = Object.assign({}, atributos || {});
      copia.preserveDrawingBuffer = true;
      argumentos = [tipo, copia];
    }
    let contexto;
    try {
      contexto = obter.apply(this, argumentos);
    } catch (erro) {
      registo.contextos.push({ tipo: texto, ok: false });
      throw erro;
    }
    if (contexto) {
      if (this.__veboTipo === undefined) this.__veboTipo = texto;
    } else {
      registo.contextos.push({ tipo: texto, ok: false });
    }
    return contexto;
  };
  window.addEventListener('unhandledrejection', (evento) => {
    const razao = evento.reason;
    const texto = razao && (razao.stack || razao.message) ? String(razao.stack || razao.message) : String(razao);
    registo.rejeicoes.push(texto.slice(0, 400));
  });
})();`;

// Evaluated once the page has loaded: waits, scrolls through the page, measures it and resolves
// with one record.
export function pageProbeScript(mobile: boolean, waitMs: number): string {
  return `(async () => {
  const TELEMOVEL = ${mobile ? 'true' : 'false'};
  const ESPERA = ${Math.round(waitMs)};
  const dormir = (ms) => new Promise((fim) => setTimeout(fim, ms));
  const nome = (el) => {
    if (!el || !el.tagName) return '?';
    const tag = el.tagName.toLowerCase();
    if (el.id) return tag + '#' + el.id;
    if (typeof el.className === 'string') return tag + el.className.split(/\\s+/).filter(Boolean).slice(0, 2).map((c) => '.' + c).join('');
    return tag;
  };
  const resumir = (texto, n) => texto.trim().replace(/\\s+/g, ' ').slice(0, n);
  const temTexto = (el, minimo) => Array.from(el.childNodes).some((no) => no.nodeType === 3 && no.textContent.trim().length > minimo);

  await dormir(ESPERA);
  const raiz = document.documentElement;
  const corpo = document.body;
  const altura = Math.max(raiz.scrollHeight, corpo ? corpo.scrollHeight : 0);
  const passo = Math.max(300, 0.8 * window.innerHeight);
  for (let y = 0; y < altura; y += passo) {
    window.scrollTo(0, y);
    await dormir(60);
  }
  window.scrollTo(0, altura);
  await dormir(400);
  window.scrollTo(0, 0);
  await dormir(250);

  const visivel = (el) => {
    const estilo = getComputedStyle(el);
    if (estilo.display === 'none' || estilo.visibility === 'hidden') return false;
    const caixa = el.getBoundingClientRect();
    return caixa.width > 0 && caixa.height > 0;
  };
  const larguraDoEcra = raiz.clientWidth;
  const larguraDaPagina = raiz.scrollWidth;
  const todos = corpo ? Array.from(corpo.querySelectorAll('*')) : [];

  const fora = [];
  if (larguraDaPagina - larguraDoEcra > 1) {
    const sai = (caixa) => caixa.right > larguraDoEcra + 1 || caixa.left < -1;
    for (const el of todos) {
      if (fora.length >= 6) break;
      if (getComputedStyle(el).position === 'fixed') continue;
      const caixa = el.getBoundingClientRect();
      if (!caixa.width || !caixa.height || !sai(caixa)) continue;
      const pai = el.parentElement;
      if (pai && pai !== corpo && sai(pai.getBoundingClientRect())) continue;
      fora.push(nome(el) + ' (' + Math.round(caixa.left) + '→' + Math.round(caixa.right) + ' px)');
    }
  }

  const opacidade = (el) => {
    let valor = 1;
    for (let atual = el; atual && atual !== raiz; atual = atual.parentElement) {
      const o = parseFloat(getComputedStyle(atual).opacity);
      valor *= Number.isNaN(o) ? 1 : o;
    }
    return valor;
  };
  const escondido = '[aria-hidden="true"], [hidden], template, noscript, dialog:not([open])';
  const candidatos = [];
  for (const el of todos) {
    if (candidatos.length >= 8) break;
    if (!el.firstChild || el.closest(escondido) || !temTexto(el, 2)) continue;
    const estilo = getComputedStyle(el);
    if (estilo.display === 'none' || estilo.visibility !== 'visible') continue;
    if (opacidade(el) < 0.05) candidatos.push(el);
  }
  const invisiveis = [];
  for (const el of candidatos) {
    el.scrollIntoView({ block: 'center' });
    await dormir(500);
    if (opacidade(el) < 0.05 && getComputedStyle(el).visibility === 'visible') invisiveis.push(nome(el) + ': «' + resumir(el.textContent, 40) + '»');
  }
  if (candidatos.length > 0) {
    window.scrollTo(0, 0);
    await dormir(150);
  }

  const titulos = Array.from(document.querySelectorAll('h1, h2, h3'))
    .filter(visivel)
    .slice(0, 14)
    .map((el) => el.tagName.toLowerCase() + ' ' + resumir(el.innerText || el.textContent || '', 70));

  const pequenos = TELEMOVEL
    ? Array.from(document.querySelectorAll('a[href], button, input, select, textarea, [role=button]')).filter((el) => {
        if (!visivel(el)) return false;
        const caixa = el.getBoundingClientRect();
        return caixa.width < 24 || caixa.height < 24;
      }).length
    : 0;

  const letraMinuscula = Array.from(document.querySelectorAll('p, li, span, a, td, small, label, button')).filter(
    (el) => visivel(el) && temTexto(el, 0) && parseFloat(getComputedStyle(el).fontSize) < 11,
  ).length;

  const imagensPartidas = Array.from(document.images)
    .filter((img) => img.complete && img.naturalWidth === 0 && img.currentSrc)
    .slice(0, 5)
    .map((img) => img.currentSrc);

  const canvases = Array.from(document.querySelectorAll('canvas')).slice(0, 4).map((canvas) => {
    const caixa = canvas.getBoundingClientRect();
    let cores = -1;
    try {
      const amostra = document.createElement('canvas');
      amostra.width = 48;
      amostra.height = 32;
      const g = amostra.getContext('2d', { willReadFrequently: true });
      g.drawImage(canvas, 0, 0, 48, 32);
      const dados = g.getImageData(0, 0, 48, 32).data;
      const vistas = new Set();
      for (let i = 0; i < dados.length; i += 4) vistas.add(((dados[i] >> 4) << 10) | ((dados[i + 1] >> 4) << 6) | ((dados[i + 2] >> 4) << 2) | (dados[i + 3] >> 6));
      cores = vistas.size;
    } catch (erro) {
      cores = -1;
    }
    return {
      css: Math.round(caixa.width) + '×' + Math.round(caixa.height),
      px: canvas.width + '×' + canvas.height,
      tipo: canvas.__veboTipo || 'sem contexto',
      cores,
    };
  });

  const registo = window.__veboPagina;
  return {
    titulo: document.title,
    altura,
    larguraDaPagina,
    larguraDoEcra,
    fora,
    invisiveis,
    titulos,
    pequenos,
    letraMinuscula,
    imagensPartidas,
    canvases,
    texto: corpo ? corpo.innerText.trim().length : 0,
    contextos: registo ? registo.contextos : [],
    rejeicoes: registo ? registo.rejeicoes : [],
  };
})()`;
}
