import { describe, expect, it } from 'vitest';
import { previewDocument } from './canvas-document';
import { boundedPreview, previewLimits, refusalNotice, withoutLoads } from './preview-limits';

const svg = (body: string, attributes = 'viewBox="0 0 400 300"') => previewDocument('svg', `<svg xmlns="http://www.w3.org/2000/svg" ${attributes}>${body}</svg>`)!;
const html = (body: string) => previewDocument('html', `<!DOCTYPE html><html lang="pt"><head><style>body{font:14px sans-serif}</style></head><body>${body}</body></html>`)!;
const filter = (primitives: string, attributes = '') => svg(`<defs><filter id="f" ${attributes}>${primitives}</filter></defs><rect width="300" height="200" filter="url(#f)"/>`);
const nested = (tag: string, depth: number) => `<${tag}>`.repeat(depth) + `</${tag}>`.repeat(depth);
// <use> drawing ten copies of the level below, five levels deep: 100,000 rectangles from 50 elements.
const laughs = svg(
  '<defs><g id="l0">' + '<rect width="1" height="1"/>'.repeat(10) + '</g>' + [1, 2, 3, 4].map((k) => `<g id="l${k}">` + `<use href="#l${k - 1}"/>`.repeat(10) + '</g>').join('') + '</defs><use href="#l4"/>',
);

describe('boundedPreview', () => {
  it.each([
    ['a page with styles, a table and a form', html('<h1>Olá</h1><table>' + '<tr><td>a</td><td>b</td></tr>'.repeat(200) + '</table><form><input name="x"><button>Enviar</button></form>')],
    ['a chart with a gradient, a soft shadow and a clip', svg('<defs><linearGradient id="g"><stop offset="0" stop-color="red"/></linearGradient><clipPath id="c"><rect width="380" height="280"/></clipPath><filter id="s" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur in="SourceAlpha" stdDeviation="3"/><feOffset dx="2" dy="2"/><feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter></defs><g clip-path="url(#c)">' + '<rect width="10" height="40" fill="url(#g)" filter="url(#s)"/>'.repeat(300) + '</g>')],
    ['paper grain and a lit surface', filter('<feTurbulence type="fractalNoise" baseFrequency="0.8" numOctaves="4"/><feDiffuseLighting><feDistantLight azimuth="45" elevation="60"/></feDiffuseLighting><feConvolveMatrix order="3" kernelMatrix="0 1 0 1 -4 1 0 1 0"/><feMorphology radius="2"/>', 'filterUnits="userSpaceOnUse" x="0" y="0" width="400" height="300"')],
    ['icons drawn by <use>, arrows by a marker, a pulsing dot', svg('<defs><symbol id="i"><circle r="4"/></symbol><marker id="m" markerWidth="6" markerHeight="6"><path d="M0,0 L6,3 L0,6 z"/></marker></defs>' + '<use href="#i" x="10"/>'.repeat(40) + '<line x1="0" y1="0" x2="50" y2="50" marker-end="url(#m)"/>'.repeat(30) + '<circle r="5"><animate attributeName="r" values="5;8;5" dur="1s" repeatCount="indefinite"/></circle>')],
    ['deep but ordinary nesting', html(nested('div', 60))],
    ['cards with shadows and frosted glass', html('<style>@media (min-width: 1px) { .card { box-shadow: 0 4px 6px -1px rgba(0, 0, 0, 0.1), 0 2px 4px #0000000f; backdrop-filter: blur(10px) saturate(180%) } } h1 { text-shadow: 0 1px 2px hsl(0 0% 0% / 50%) }</style><div class="card" style="filter: drop-shadow(0 0 0.5rem rgb(0 0 0 / 20%))"><h1>Olá</h1></div>')],
  ])('previews %s', (_case, page) => {
    expect(boundedPreview(page)).toEqual({ page: withoutLoads(page) });
  });

  it.each([
    ['the 248-byte turbulence over 4000 × 4000', svg('<filter id="t"><feTurbulence baseFrequency="0.01" numOctaves="1000"/></filter><rect width="4000" height="4000" filter="url(#t)"/>', 'width="4000" height="4000"'), 'tem um filtro feTurbulence de custo sem limite'],
    ['a million elements', svg('<rect/>'.repeat(1_000_000)), 'tem mais de 2 MB'],
    // Counted against a thousand, since this parser takes seconds over a hundred thousand elements
    // (and minutes over fifty thousand levels, which the app is shown to refuse).
    ['elements past the limit', svg('<g/>'.repeat(1100)), 'tem mais de 1 000 elementos', 1000],
    ['<div> thirty levels deep, past the limit', html(nested('div', 30).repeat(35)), 'tem mais de 1 000 elementos', 1000],
    ['elements kept in a template', html(`<template>${'<i></i>'.repeat(1010)}</template>`), 'tem mais de 1 000 elementos', 1000],
    ['200 nested <span>', html(nested('span', 200)), 'tem elementos aninhados em mais de 100 níveis'],
    ['octaves that are not a whole number', filter('<feTurbulence numOctaves="4.5"/>'), 'tem um filtro feTurbulence de custo sem limite'],
    ['a wide convolution kernel', filter('<feConvolveMatrix order="99" kernelMatrix="1"/>'), 'tem um filtro feConvolveMatrix de custo sem limite'],
    ['a wide morphology', filter('<feMorphology radius="1000"/>'), 'tem um filtro feMorphology de custo sem limite'],
    ['a huge blur', filter('<feGaussianBlur stdDeviation="1e5"/>'), 'tem um filtro feGaussianBlur de custo sem limite'],
    ['an image drawn by a filter', filter('<feImage href="#x"/>'), 'tem um filtro feImage de custo sem limite'],
    ['a filter element the reading does not know', filter('<feFrobnicate/>'), 'tem um filtro fefrobnicate de custo sem limite'],
    ['a huge filter region', filter('<feFlood/>', 'filterUnits="userSpaceOnUse" width="1000000" height="1000000"'), 'tem um filtro de área grande demais'],
    ['a region in other units', filter('<feFlood/>', 'width="9e9cm"'), 'tem um filtro de área grande demais'],
    ['a huge primitive region', filter('<feFlood width="1e7"/>'), 'tem filtros pesados demais'],
    ['a long chain of primitives', filter('<feOffset dx="1"/>'.repeat(101)), 'tem filtros pesados demais'],
    ['octaves raised by an animation', filter('<feTurbulence numOctaves="1"><set attributeName="numOctaves" to="1000"/></feTurbulence>'), 'anima um filtro'],
    ['an animation aimed at a filter from outside', svg('<filter id="f"><feTurbulence id="t"/></filter><animate href="#t" attributeName="numOctaves" to="1000"/>'), 'anima um filtro'],
    ['a chain of blurs in a style attribute', html(`<div style="filter:${' blur(100px)'.repeat(40)}">x</div>`), 'usa efeitos CSS de custo sem limite'],
    ['a wide blur in a style sheet', html('<style>@supports (display: grid) { div { backdrop-filter: blur(500px) } }</style><div>x</div>'), 'usa efeitos CSS de custo sem limite'],
    ['a blur that grows in an animation', html('<style>@keyframes k { to { filter: blur(9em) } }</style><div>x</div>'), 'usa efeitos CSS de custo sem limite'],
    ['five shadows', html(`<style>p { text-shadow: ${Array(5).fill('0 0 9px red').join(',')} }</style><p>x</p>`), 'usa efeitos CSS de custo sem limite'],
    ['an effect kept in a variable', html('<style>:root { --f: blur(900px) } p { filter: var(--f) }</style><p>x</p>'), 'usa efeitos CSS de custo sem limite'],
    ['an effect in other units', svg('<rect width="9" height="9" filter="blur(9vw)"/>'), 'usa efeitos CSS de custo sem limite'],
    ['<use> drawing a hundred thousand rectangles', laughs, 'desenharia mais de 100 000 elementos'],
    ['<use> leading back to itself', svg('<g id="a"><use href="#a"/></g>'), 'usa uma referência que não se consegue seguir'],
    ['a marker at every vertex of a long path', svg(`<marker id="m"><g>${'<circle r="1"/>'.repeat(20)}</g></marker><path marker-mid="url(#m)" d="M0 0 ${'l1 1 '.repeat(5000)}"/>`), 'desenharia mais de 100 000 elementos'],
    ['a mask any element may use', html(`<svg><mask id="k">${'<rect/>'.repeat(50)}</mask></svg>` + '<p>x</p>'.repeat(2500)), 'desenharia mais de 100 000 elementos'],
  ])('refuses %s', (_case, page, reason, drawn = previewLimits.drawn) => {
    expect(boundedPreview(page, { ...previewLimits, drawn })).toEqual({ refused: reason });
  });

  it('forbids every load right after the doctype, where the page keeps its mode', () => {
    const policy = `<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">`;
    expect(withoutLoads('\uFEFF<!-- a --> <!DOCTYPE html><p>x')).toBe(`\uFEFF<!-- a --> <!DOCTYPE html>${policy}<p>x`);
    expect(withoutLoads('<p>sem doctype</p><!doctype html>')).toBe(`${policy}<p>sem doctype</p><!doctype html>`);
    expect(svg('<circle r="1"/>').startsWith('<!doctype html>')).toBe(true);
    expect((boundedPreview(svg('<circle r="1"/>')) as { page: string }).page).toMatch(/^<!doctype html><meta http-equiv="Content-Security-Policy"/);
  });

  it('says what to do instead', () => {
    expect(refusalNotice('tem mais de 2 MB')).toBe('Este documento tem mais de 2 MB: pré-visualizá-lo podia bloquear a aplicação. Vê-o em Código ou transfere-o.');
  });
});
