/// <reference types="vite/client" />

// The service origin from config/settings.json, put in by the build.
declare const __VEBO_SERVICE_ORIGIN__: string;

// The search engine's origin from config/settings.json, put in by the build.
declare const __VEBO_WEB_SEARCH_ORIGIN__: string;
