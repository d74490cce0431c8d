// Real small images for tests of what draws images from outside (each is read and checked before
// it is shown), and the page's object addresses and `fetch`, which jsdom lacks, standing in.
import { onTestFinished, vi } from 'vitest';
import { base64ToBytes } from '../app/base64';

// A JPEG of 1 × 1.
export const jpegBase64 =
  '/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/yQALCAABAAEBAREA/8wABgAQEAX/2gAIAQEAAD8A0s8g/9k=';
export const jpegBlob = () => new Blob([base64ToBytes(jpegBase64)], { type: 'image/jpeg' });

// A JPEG header of 23000 × 23000.
export const hugeJpegBase64 = btoa(String.fromCharCode(0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, 0x59, 0xd8, 0x59, 0xd8, 1, 1, 0x11, 0, 0xff, 0xd9));

// Object addresses "blob:image-<n>", each blob kept in `blobs`, until the test ends.
export function stubObjectUrls(): Blob[] {
  const blobs: Blob[] = [];
  const had = { create: URL.createObjectURL, revoke: URL.revokeObjectURL };
  URL.createObjectURL = (blob: Blob | MediaSource) => `blob:image-${blobs.push(blob as Blob)}`;
  URL.revokeObjectURL = () => {};
  onTestFinished(() => {
    URL.createObjectURL = had.create;
    URL.revokeObjectURL = had.revoke;
  });
  return blobs;
}

// `fetch` answering every address with a small JPEG; the addresses asked for are its calls.
export function stubImageFetch() {
  const fetch = vi.fn(async (_url: string) => new Response(base64ToBytes(jpegBase64)));
  vi.stubGlobal('fetch', fetch);
  onTestFinished(() => void vi.unstubAllGlobals());
  return fetch;
}
