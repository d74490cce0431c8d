// The cron module the schedules use: reading, describing and previewing expressions in a time zone.
export { ErroCron, cronPresets, isValidCron, parseCron, type CronPreset, type ParsedCron } from './cron-parse';
export { describeCron } from './cron-describe';
export { nextCronRun, nextCronRuns } from './cron-runs';
export { defaultTimeZone, formatInZone, isValidTimeZone, scheduleTimeZones, zonedInstant } from './time-zones';
