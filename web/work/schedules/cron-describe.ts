// A cron expression in plain Portuguese ("Dias úteis às 8h30").
import { parseCron, type ParsedCron } from './cron-parse.ts';

const monthWords = [
  'janeiro', 'fevereiro', 'março', 'abril', 'maio', 'junho',
  'julho', 'agosto', 'setembro', 'outubro', 'novembro', 'dezembro',
];
const weekdayWords = ['domingo', 'segunda', 'terça', 'quarta', 'quinta', 'sexta', 'sábado'];
const shortPlurals = ['domingos', 'segundas', 'terças', 'quartas', 'quintas', 'sextas', 'sábados'];
const longPlurals = [
  'domingos', 'segundas-feiras', 'terças-feiras', 'quartas-feiras', 'quintas-feiras', 'sextas-feiras', 'sábados',
];

function listText(items: readonly (string | number)[]): string {
  const texts = items.map(String);
  if (texts.length < 2) return texts.join('');
  return `${texts.slice(0, -1).join(', ')} e ${texts.at(-1)}`;
}

// At least three values, each one more than the one before.
function isRun(values: readonly number[]): boolean {
  return values.length >= 3 && values.every((value, i) => i === 0 || value === values[i - 1] + 1);
}

function sameSet(values: readonly number[], wanted: readonly number[]): boolean {
  return values.length === wanted.length && values.every((value, i) => value === wanted[i]);
}

function timeOfDay(hour: number, minute: number): string {
  return minute === 0 ? `${hour}h` : `${hour}h${String(minute).padStart(2, '0')}`;
}

function stepOf(field: string): number | null {
  const match = /^\*\/(\d{1,2})$/.exec(field);
  return match ? Number(match[1]) : null;
}

function timePart(cron: ParsedCron): { text: string; frequent: boolean } {
  const { minutos: minutes, horas: hours } = cron;
  const minuteStep = stepOf(cron.campos[0]);
  const hourStep = stepOf(cron.campos[1]);
  const allHours = hours.length === 24;
  if (minutes.length === 60 && allHours) return { text: 'a cada minuto', frequent: true };
  if (minuteStep !== null && allHours) return { text: `a cada ${minuteStep} minutos`, frequent: true };
  if (minutes.length === 1) {
    const [minute] = minutes;
    if (allHours) return { text: minute === 0 ? 'de hora a hora' : `de hora a hora, ao minuto ${minute}`, frequent: true };
    if (hourStep !== null) {
      return { text: `a cada ${hourStep} horas${minute === 0 ? '' : `, ao minuto ${minute}`}`, frequent: true };
    }
    if (hours.length <= 6) return { text: `às ${listText(hours.map((hour) => timeOfDay(hour, minute)))}`, frequent: false };
    if (isRun(hours)) {
      const text = `de hora a hora das ${timeOfDay(hours[0], minute)} às ${timeOfDay(hours.at(-1)!, minute)}`;
      return { text, frequent: true };
    }
  }
  if (hours.length === 1 && minutes.length <= 4 && minuteStep === null) {
    return { text: `às ${listText(minutes.map((minute) => timeOfDay(hours[0], minute)))}`, frequent: false };
  }
  const minuteText = minuteStep !== null ? `a cada ${minuteStep} minutos` : `aos minutos ${listText(minutes)}`;
  if (allHours) return { text: minuteText, frequent: true };
  const hourText = isRun(hours)
    ? `das ${hours[0]}h às ${hours.at(-1)}h`
    : `às ${listText(hours.map((hour) => `${hour}h`))}`;
  return { text: `${minuteText}, ${hourText}`, frequent: true };
}

function weekdayText(weekdays: readonly number[]): string {
  if (sameSet(weekdays, [1, 2, 3, 4, 5])) return 'dias úteis';
  if (sameSet(weekdays, [0, 6])) return 'fins de semana';
  if (weekdays.length === 7) return '';
  if (weekdays.length === 1) {
    const [day] = weekdays;
    return `${day === 0 || day === 6 ? 'todos os' : 'todas as'} ${longPlurals[day]}`;
  }
  if (isRun(weekdays)) return `de ${weekdayWords[weekdays[0]]} a ${weekdayWords[weekdays.at(-1)!]}`;
  const weekend = weekdays.every((day) => day === 0 || day === 6);
  return `${weekend ? 'aos' : 'às'} ${listText(weekdays.map((day) => shortPlurals[day]))}`;
}

function monthDayText(days: readonly number[]): string {
  if (days.length === 1) return `no dia ${days[0]}`;
  if (isRun(days)) return `do dia ${days[0]} ao dia ${days.at(-1)}`;
  return `nos dias ${listText(days)}`;
}

function monthText(months: readonly number[]): string {
  if (months.length === 12) return '';
  const names = months.map((month) => monthWords[month - 1]);
  if (isRun(months)) return `de ${names[0]} a ${names.at(-1)}`;
  return `em ${listText(names)}`;
}

function dayPart(cron: ParsedCron): string {
  const weekdays = cron.semanaLivre ? '' : weekdayText(cron.diasSemana);
  const monthDays = cron.diaLivre ? '' : monthDayText(cron.dias);
  const months = monthText(cron.meses);
  const ofMonths = months || 'de cada mês';
  if (monthDays && weekdays) return `${monthDays} ${ofMonths} ou ${weekdays}`;
  if (monthDays) return `${monthDays} ${ofMonths}`;
  if (weekdays) return months ? `${weekdays} ${months}` : weekdays;
  if (months) return `todos os dias ${months}`;
  return 'todos os dias';
}

export function describeCron(cron: string | ParsedCron): string {
  const parsed = typeof cron === 'string' ? parseCron(cron) : cron;
  const time = timePart(parsed);
  const days = dayPart(parsed);
  const joined = time.frequent && days === 'todos os dias' ? time.text : `${days}, ${time.text}`;
  const text = joined.replace(', às', ' às').replace(/\s+/g, ' ').trim();
  return text.charAt(0).toUpperCase() + text.slice(1);
}
