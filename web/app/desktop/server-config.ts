// Where the service lives: a build setting (config/settings.json), the same origin that the
// content security policy allows and that hosts the update feed.
export interface ServerConfig {
  serverUrl: string;
}

export const serverConfig: ServerConfig = {
  serverUrl: __VEBO_SERVICE_ORIGIN__.replace(/\/+$/, ''),
};
