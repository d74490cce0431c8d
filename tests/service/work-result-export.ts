// A finished task's result as a file to download. The double does not lay out documents: every
// format carries the result's markdown, under the format's media type and file name.
import { HttpError } from './http.ts';
import type { Ctx, Route } from './context.ts';
import { ownTask } from './work-tasks.ts';

const formats: Record<string, string> = {
  md: 'text/markdown; charset=utf-8',
  pdf: 'application/pdf',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
};

function exportResult(ctx: Ctx): void {
  const task = ownTask(ctx);
  const format = ctx.url.searchParams.get('formato') ?? '';
  if (!Object.hasOwn(formats, format)) throw new HttpError(400, 'Formato desconhecido.');
  const body = Buffer.from(String(task.fields.result ?? ''), 'utf8');
  ctx.res.writeHead(200, {
    'content-type': formats[format],
    'content-length': String(body.length),
    'content-disposition': `attachment; filename="resultado.${format}"`,
    'cache-control': 'no-store',
  });
  ctx.res.end(body);
}

export const workResultExportRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/work\/tasks\/([^/]+)\/resultado$/, auth: true, run: exportResult },
];
