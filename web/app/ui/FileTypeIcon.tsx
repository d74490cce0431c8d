import { File, FileImage, FileSpreadsheet, FileText, Presentation } from 'lucide-react';

// A file's kind at a glance, from its media type.
export function FileTypeIcon({ mime, size = 20 }: { mime: string; size?: number }) {
  const Icon = mime.startsWith('image/')
    ? FileImage
    : mime.includes('spreadsheet') || mime.includes('text/csv')
      ? FileSpreadsheet
      : mime.includes('presentation')
        ? Presentation
        : mime.includes('word') || mime.includes('application/pdf') || mime.includes('text/')
          ? FileText
          : File;
  return <Icon size={size} aria-hidden />;
}
