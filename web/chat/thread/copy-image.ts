// Puts an image on the clipboard as PNG, the one image type every clipboard takes.
export async function copyImageAsPng(blob: Blob): Promise<void> {
  let png = blob;
  if (blob.type !== 'image/png') {
    const bitmap = await createImageBitmap(blob);
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext('2d');
    if (!context) throw new Error('Sem contexto de desenho.');
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const exported = await new Promise<Blob | null>((done) => canvas.toBlob(done, 'image/png'));
    if (!exported) throw new Error('A imagem não pôde ser convertida.');
    png = exported;
  }
  await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
}
