import { ShieldCheck, Zap } from 'lucide-react';
import { SelectMenu } from '../../app/ui/SelectMenu';
import type { ApprovalMode } from './work-types';

export const approvalModeOptions = [
  {
    value: 'automatico',
    label: 'Automático',
    description: 'Um revisor aprova as ações de rotina e escala o que for incerto. Apagar, enviar dinheiro e pagar pedem-te sempre.',
  },
  { value: 'manual', label: 'Perguntar sempre', description: 'Cada clique e preenchimento pede a tua aprovação.' },
] as const satisfies readonly { value: ApprovalMode; label: string; description: string }[];

export interface ApprovalModePickerProps {
  aprovacao: ApprovalMode;
  onAprovacao(mode: ApprovalMode): void;
  disabled?: boolean;
}

// How the agent's actions are approved, chosen beside the model picker.
export function ApprovalModePicker({ aprovacao, onAprovacao, disabled = false }: ApprovalModePickerProps) {
  const option = approvalModeOptions.find((o) => o.value === aprovacao) ?? approvalModeOptions[1];
  return (
    <SelectMenu<ApprovalMode>
      label="Aprovação das ações"
      value={option.value}
      options={approvalModeOptions}
      onChange={(mode) => onAprovacao(mode === 'automatico' ? 'automatico' : 'manual')}
      disabled={disabled}
      preferAbove
      menuClassName="vb-work-approval-menu"
      triggerContent={
        <span className="vb-work-approval">
          {option.value === 'automatico' ? <Zap size={14} aria-hidden /> : <ShieldCheck size={14} aria-hidden />}
          <span className="vb-work-approval-label">{option.label}</span>
        </span>
      }
    />
  );
}
