// The cron module the schedules use: reading, describing and previewing expressions in a time zone.
// Its imports name their files whole, so the stand-in service (plain Node) can load it too.
export { ErroCron, cronPresets, isValidCron, parseCron, type CronPreset, type ParsedCron } from './cron-parse.ts';
export { describeCron } from './cron-describe.ts';
export { nextCronRun, nextCronRuns } from './cron-runs.ts';
export { defaultTimeZone, formatInZone, isValidTimeZone, scheduleTimeZones, zonedInstant } from './time-zones.ts';
