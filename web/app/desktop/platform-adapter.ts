import { bearerRequest } from '../bearer-request';
import { insideDesktop } from '../bridge';
import type { PlatformAdapter } from '../providers';
import { toServerError } from '../server-error';
import { toast } from '../ui/toast';
import { saveBytesAs, saveFileAs, type SaveAs } from './save-file';
import { noSpaceText, saveServiceFile, saveServicePath } from './service-save';

export const saveFailedText = 'Não foi possível guardar o ficheiro. Tenta novamente.';
export const notOurFileText = 'O ficheiro não pertence ao servidor VeboChat.';

export interface DesktopPlatformOptions {
  navigate(path: string): void;
  replaceUrl(path: string): void;
  pathname: string;
  baseUrl: string;
  token: string;
}

const exportExtensions = ['pdf', 'md', 'json'];

// The name a download is offered under: the service's own, else a conversation export's, with
// the extension of the format asked for (Markdown when none is).
export function downloadFileName(response: Response, url: string): string {
  const disposition = response.headers.get('content-disposition');
  const named = disposition ? /filename="?([^";]+)"?/.exec(disposition) : null;
  if (named) return named[1];
  const format = new URL(url, 'http://base.invalid/').searchParams.get('format') ?? '';
  return `conversa.${exportExtensions.includes(format) ? format : 'md'}`;
}

// What the pages may ask of the desktop: navigation inside the application, the clipboard, and
// saving files through the save dialog. Saving reports through notices only and never throws.
export class DesktopPlatformAdapter implements PlatformAdapter {
  readonly navigate: (path: string) => void;
  readonly replaceUrl: (path: string) => void;
  readonly pathname: string;
  private readonly baseUrl: string;
  private readonly token: string;

  constructor(options: DesktopPlatformOptions) {
    this.navigate = options.navigate;
    this.replaceUrl = options.replaceUrl;
    this.pathname = options.pathname;
    this.baseUrl = options.baseUrl;
    this.token = options.token;
  }

  copyText(text: string): Promise<void> {
    return navigator.clipboard.writeText(text);
  }

  async saveBlob(blob: Blob, fileName: string): Promise<void> {
    try {
      await saveBytesAs(fileName, new Uint8Array(await blob.arrayBuffer()));
    } catch {
      toast.error(saveFailedText);
    }
  }

  // The native side fetches and writes the file; its bytes never reach the page.
  saveServiceFile(fileId: string, fileName: string): Promise<boolean> {
    return this.saveNatively(() => saveServiceFile(fileId, fileName));
  }

  saveServicePath(path: string, fileName: string): Promise<boolean> {
    return this.saveNatively(() => saveServicePath(path, fileName));
  }

  private async saveNatively(save: () => Promise<Response | null>): Promise<boolean> {
    if (!insideDesktop()) return false;
    try {
      const refused = await save();
      if (refused) toast.error((await toServerError(refused)).message);
    } catch (error) {
      toast.error(error instanceof Error && error.message === noSpaceText ? noSpaceText : saveFailedText);
    }
    return true;
  }

  // Only files of the service are fetched, and only they get the credential.
  download(url: string, how: SaveAs = saveFileAs): void {
    let target: URL;
    try {
      target = new URL(url, this.baseUrl);
    } catch {
      toast.error(notOurFileText);
      return;
    }
    if (target.origin !== new URL(this.baseUrl).origin) {
      toast.error(notOurFileText);
      return;
    }
    void this.fetchAndSave(target.href, how);
  }

  private async fetchAndSave(url: string, how: SaveAs): Promise<void> {
    try {
      const response = await bearerRequest(url, { token: this.token });
      if (!response.ok) {
        toast.error((await toServerError(response)).message);
        return;
      }
      const name = downloadFileName(response, url);
      const bytes = new Uint8Array(await response.arrayBuffer());
      await saveBytesAs(name, bytes, how);
    } catch {
      toast.error(saveFailedText);
    }
  }
}
