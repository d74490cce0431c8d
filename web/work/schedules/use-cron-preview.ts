// What the schedule form shows under "Quando": the description and the next three runs, or why
// the expression or the zone cannot be used.
import { useMemo } from 'react';
import { ErroCron, describeCron, formatInZone, isValidTimeZone, nextCronRuns } from './cron';

export type CronPreview = { error: string } | { error: null; description: string; runs: string[] };

export function cronPreview(cron: string, zone: string, now: number): CronPreview {
  let description: string;
  try {
    description = describeCron(cron);
  } catch (error) {
    return { error: error instanceof ErroCron ? error.message : 'Expressão inválida.' };
  }
  if (!isValidTimeZone(zone)) return { error: new ErroCron(`Fuso horário desconhecido: ${zone}.`).message };
  const runs = nextCronRuns(cron, zone, now, 3).map((run) => formatInZone(run, zone));
  return { error: null, description, runs };
}

export function useCronPreview(cron: string, zone: string): CronPreview {
  return useMemo(() => cronPreview(cron, zone, Date.now()), [cron, zone]);
}
