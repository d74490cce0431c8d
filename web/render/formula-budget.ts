// How many formulas one reply puts in place at once, in one task: each is some forty elements to
// insert, style and lay out. Past that number its formulas of that task show their source for a
// moment and are typeset after the frame, a short slice per task (see after-frame.ts), so that
// neither a piece full of formulas nor "Mostrar tudo" holds the page for long.
import { createContext, useContext } from 'react';
import { formulasAtOnce } from './bounds';

export interface FormulaBudget {
  task: number;
  left: number;
}

export const newFormulaBudget = (): FormulaBudget => ({ task: -1, left: 0 });

// A reply's budget; a reply inside a reply (a tab of a block) shares it. None: no bound.
export const FormulaBudgetContext = createContext<FormulaBudget | null>(null);

export const useFormulaBudget = (): FormulaBudget | null => useContext(FormulaBudgetContext);

// Counts tasks: a number that moves on in the task after any that asked for it.
let task = 0;
let counting = false;
function currentTask(): number {
  if (!counting) {
    counting = true;
    setTimeout(() => {
      task++;
      counting = false;
    }, 0);
  }
  return task;
}

// Whether one more formula may be put in place in this task.
export function takeFormula(budget: FormulaBudget | null): boolean {
  if (budget === null) return true;
  const now = currentTask();
  if (budget.task !== now) {
    budget.task = now;
    budget.left = formulasAtOnce;
  }
  if (budget.left === 0) return false;
  budget.left--;
  return true;
}
