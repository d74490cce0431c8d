/// <reference types="vite/client" />

// Put in by the build (web/build/settings.ts): the service origin and the search engine whose
// result pages open for a recommendation without a page of its own, from config/settings.json, and
// the application's version from config/manifest.json.
declare const __VEBO_SERVICE_ORIGIN__: string;
declare const __VEBO_WEB_SEARCH_ORIGIN__: string;
declare const __VEBO_SUPPORT_EMAIL__: string;
declare const __VEBO_WORK_EXAMPLE_SHOP__: string;
declare const __VEBO_VERSION__: string;
