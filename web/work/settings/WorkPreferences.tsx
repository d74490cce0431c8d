// Stand-in: the task agent's preferences in the settings, with their final props; nothing to show yet.
export function WorkPreferences(_props: { parte?: 'notificacoes' }) {
  return null;
}
