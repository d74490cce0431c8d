import { marca } from './marca';
import { ThemeControl } from './ThemeControl';

// The window's content until the application root is mounted in its place.
export function BootPlaceholder() {
  return (
    <div className="grid h-full place-items-center">
      <div className="flex flex-col items-center gap-4">
        <img src={marca.simbolo192} width={88} height={88} alt="" draggable={false} />
        <h1 className="text-2xl font-semibold">VeboChat</h1>
        <ThemeControl />
      </div>
    </div>
  );
}
