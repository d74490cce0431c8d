// The application's version: the manifest's, put in by the build.
export const appVersion: string = __VEBO_VERSION__;
