// The next 500 runs of ten usual schedules in Lisbon: the program's cron module against the npm
// cron-parser package (with its luxon time zones), side by side. Target: ours at least as fast, and
// the impossible "0 0 30 2 *" (no 30th of February in the eight-year search) answered in 50 ms or
// less. Run: npm run bench:cron
import { CronExpressionParser } from 'cron-parser';
import { bench, describe } from 'vitest';
import { nextCronRun, nextCronRuns } from '../../web/work/schedules/cron';

const zone = 'Europe/Lisbon';
const from = Date.UTC(2026, 0, 1, 10, 17);
const count = 500;
const options = { time: 1000, iterations: 5, warmupIterations: 2 };

const expressions = [
  '0 9 * * *',
  '30 8 * * 1-5',
  '0 10 * * 1',
  '0 9 1 * *',
  '*/15 * * * *',
  '*/5 9-17 * * 1-5',
  '0 */2 * * *',
  '0 8,12,18 * * *',
  '15 14 1,15 * *',
  '0 0 1 1 *',
];

for (const expression of expressions) {
  describe(`next ${count} runs of "${expression}" in ${zone}`, () => {
    bench('nextCronRuns', () => {
      if (nextCronRuns(expression, zone, from, count).length !== count) throw new Error('too few runs');
    }, options);

    bench('cron-parser', () => {
      const runs = CronExpressionParser.parse(expression, { currentDate: new Date(from), tz: zone });
      for (let i = 0; i < count; i++) runs.next();
    }, options);
  });
}

// cron-parser refuses this expression outright, so ours runs alone against the 50 ms target.
describe('the impossible "0 0 30 2 *" in Lisbon', () => {
  bench('nextCronRun', () => {
    if (nextCronRun('0 0 30 2 *', zone, from) !== null) throw new Error('a run on the 30th of February');
  }, options);
});
