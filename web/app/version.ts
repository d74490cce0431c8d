// The application's version; equal to the manifest's.
export const appVersion = '0.6.6';
