// A web search for a recommendation that the service found no page for: the result page of a
// public search engine, whose host is a build setting.
export function webSearchUrl(query: string): string {
  return `${__VEBO_WEB_SEARCH_ORIGIN__}/search?q=${encodeURIComponent(query)}`;
}
