// The parser ships without types; the shapes we read are declared in grammar.ts.
declare module 'mvdan-sh' {
  const shell: { syntax: unknown };
  export default shell;
}
