// Placeholder of the task agent's preferences in the settings: the final props; nothing to show
// yet. The task automation replaces this module.
export function WorkPreferences(_props: { parte?: 'notificacoes' }) {
  return null;
}
