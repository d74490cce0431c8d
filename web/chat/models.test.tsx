import { act, render, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BrandSymbol } from '../app/brand-marks';
import { marca } from '../app/marca';
import type { ModelRecord } from '../app/api-types';
import { FakeService, FakeTransport } from '../test/fake-service';
import { commonReasoningLevels, reasoningLevelsFor } from './models';
import { modelChoiceKey, readDefaultModel, useModelChoice, writeDefaultModel, type ModelChoice } from './models-choice';
import { useModelWarmup } from './models-warmup';

describe('reasoning levels', () => {
  it.each([
    ['vebo/dravio-1', ['off']],
    ['runpod/vebozelto', ['off', 'low', 'medium', 'high', 'max']],
    ['runpod/qualquer/Qwen3.8-27B-AWQ-INT4', ['off', 'low', 'medium', 'high', 'max']],
    ['runpod/a/b/Qwen3.8-27B-AWQ-INT4', []],
    ['RUNPOD/qwen/QWEN3.8-27b-fp8', ['off', 'low', 'medium', 'max']],
    ['openrouter/qwen/QWEN3.8-27b', []],
    ['deepinfra/deepseek-ai/DeepSeek-V4-Pro', ['off', 'low', 'high', 'max']],
    ['groq/qwen/qwen3.6-27b', ['off', 'high']],
    ['mock/anything', ['off', 'low', 'medium', 'high', 'max']],
    ['other/model', []],
  ])('%s allows %j', (id, levels) => {
    expect(reasoningLevelsFor(id)).toEqual(levels);
  });

  it('intersects the levels in the first model’s order, the service’s list winning over the table', () => {
    const a = { spec: 'deepseek/deepseek-v4-pro' };
    const b = { spec: 'groq/openai/gpt-oss-20b' };
    expect(commonReasoningLevels([a, b])).toEqual(['off', 'low', 'high']);
    expect(commonReasoningLevels([{ spec: 'mock/x', reasoningModes: ['high', 'off'] }, a])).toEqual(['high', 'off']);
    expect(commonReasoningLevels([])).toEqual([]);
  });
});

describe('the model choice', () => {
  const allowed = ['auto', 'mock/a', 'mock/b'];
  const initial: ModelChoice = { model: 'auto', reasoning: 'off' };
  const stored = () => JSON.parse(localStorage.getItem(modelChoiceKey) ?? '{}');

  it('remembers the choice of each conversation and drops one the service no longer offers', () => {
    localStorage.setItem(
      modelChoiceKey,
      JSON.stringify({ u: 'ana@x.pt', conversas: { c1: { model: 'mock/b', reasoning: 'extreme' }, c2: { model: 'gone', reasoning: 'low' } } }),
    );
    const { result, rerender } = renderHook(({ id }) => useModelChoice('Ana@X.pt', id, allowed, initial), {
      initialProps: { id: 'c1' },
    });
    expect(result.current[0]).toEqual({ model: 'mock/b', reasoning: 'off' });
    rerender({ id: 'c2' });
    expect(result.current[0]).toEqual({ model: 'mock/b', reasoning: 'off' });
    act(() => result.current[1]({ reasoning: 'high' }));
    expect(stored().conversas.c2).toEqual({ model: 'mock/b', reasoning: 'high' });
    expect(stored().ultimo).toEqual({ model: 'mock/b', reasoning: 'high' });
  });

  it('keeps the last 100 conversations, dropping the one changed longest ago', () => {
    const conversas = Object.fromEntries(Array.from({ length: 100 }, (_, i) => [`c${i}`, { model: 'mock/a', reasoning: 'off' }]));
    localStorage.setItem(modelChoiceKey, JSON.stringify({ u: 'ana@x.pt', conversas }));
    const { result } = renderHook(() => useModelChoice('ana@x.pt', 'c100', allowed, initial));
    act(() => result.current[1]({ model: 'mock/b' }));
    const ids = Object.keys(stored().conversas);
    expect(ids).toHaveLength(100);
    expect(ids[0]).toBe('c1');
    expect(ids.at(-1)).toBe('c100');
  });

  it('starts a new conversation with the default model and the last level, and ignores another user’s record', () => {
    localStorage.setItem(modelChoiceKey, JSON.stringify({ u: 'outro@x.pt', padrao: 'mock/a', ultimo: { model: 'mock/a', reasoning: 'low' } }));
    expect(readDefaultModel('ana@x.pt')).toBeUndefined();
    const fresh = renderHook(() => useModelChoice('ana@x.pt', null, allowed, initial));
    expect(fresh.result.current[0]).toEqual(initial);
    writeDefaultModel('ana@x.pt', 'mock/b');
    expect(stored()).toEqual({ u: 'ana@x.pt', padrao: 'mock/b' });
    act(() => fresh.result.current[1]({ reasoning: 'max' }));
    const next = renderHook(() => useModelChoice('ana@x.pt', undefined, allowed, initial));
    expect(next.result.current[0]).toEqual({ model: 'mock/b', reasoning: 'max' });
  });
});

describe('the warm-up', () => {
  afterEach(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
  });

  it('sends at most one warm-up in two minutes, and none while the window is hidden', async () => {
    vi.useFakeTimers();
    const service = new FakeService().on('POST', '/api/chat/warmup', () => new Response(null, { status: 204 }));
    const transport = new FakeTransport(service);
    const models: ModelRecord[] = [
      { spec: 'runpod/vebozelto', label: 'Vebo Zelto 2' },
      { spec: 'mock/r', label: 'Vebo Ruvel 1' },
    ];
    const options = { transport, models, model: 'mock/r', auto: 'auto', ativo: true, composerRef: { current: null } };
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    const { result } = renderHook(() => useModelWarmup(options));
    result.current.aoEscolherModelo('runpod/vebozelto');
    expect(service.requests).toHaveLength(0);

    Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
    result.current.aoEscolherModelo('mock/r');
    result.current.aoEscolherModelo('runpod/vebozelto');
    vi.advanceTimersByTime(119_000);
    result.current.aoEscolherModelo('runpod/vebozelto');
    vi.advanceTimersByTime(1_000);
    result.current.aoEscolherModelo('runpod/vebozelto');
    expect(service.requests.map((r) => r.body)).toEqual([
      { origem: 'web', gatilho: 'modelo' },
      { origem: 'web', gatilho: 'modelo' },
    ]);
  });
});

describe('BrandSymbol', () => {
  it.each([
    [32, marca.simbolo64],
    [33, marca.simbolo192],
  ])('at %i px loads %s', (size, file) => {
    const { container } = render(<BrandSymbol size={size} />);
    expect(container.querySelector('img')?.getAttribute('src')).toBe(file);
  });
});
