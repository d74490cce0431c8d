import {
  BriefcaseBusiness,
  Bell,
  ChartColumn,
  CircleQuestionMark,
  Database,
  MonitorSmartphone,
  Plug,
  Settings2,
  ShieldCheck,
  Sun,
  UserRound,
  WandSparkles,
  type LucideIcon,
} from 'lucide-react';
import { settingsGroups, settingsSectionsFor } from '../account/settings-model';
import type { SettingsFrameItem } from './frame/SettingsFrame';

const icons: Record<string, LucideIcon> = {
  'user-round': UserRound,
  'wand-2': WandSparkles,
  sun: Sun,
  bell: Bell,
  plug: Plug,
  'briefcase-business': BriefcaseBusiness,
  'settings-2': Settings2,
  'shield-check': ShieldCheck,
  'bar-chart-3': ChartColumn,
  database: Database,
  'circle-help': CircleQuestionMark,
  'monitor-smartphone': MonitorSmartphone,
};

export function settingsIcon(key: string): LucideIcon {
  return Object.hasOwn(icons, key) ? icons[key] : Settings2;
}

// The desktop's sections, in order, as the frame lists them.
export const settingsNavItems: readonly SettingsFrameItem[] = settingsSectionsFor('desktop').map((section) => ({
  id: section.id,
  label: section.rotulo,
  icon: settingsIcon(section.icone),
  alias: section.alias,
  group: settingsGroups.find((group) => group.id === section.grupo)?.rotulo ?? '',
}));
