// Loaded on first use, as a chunk of its own: the parser is as large as the rest of the page.
import shell from 'mvdan-sh';

export const syntax = shell.syntax;
