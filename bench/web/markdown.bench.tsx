// Rendering a 100 KB reply with tables, code and mathematics: the program's MarkdownView (with its
// lazily loaded KaTeX and highlighter already in) against react-markdown with remark-gfm,
// remark-math, rehype-katex and rehype-highlight, both to static markup. Target: MarkdownView at
// least twice as fast. Run: npm run bench:chat
import { renderToStaticMarkup } from 'react-dom/server';
import ReactMarkdown from 'react-markdown';
import rehypeHighlight from 'rehype-highlight';
import rehypeKatex from 'rehype-katex';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import { beforeAll, bench, describe } from 'vitest';
import { loadHighlighter } from '../../web/render/highlight';
import { loadKatex } from '../../web/render/maths';
import { MarkdownView } from '../../web/render/MarkdownView';
import { longReply } from './markdown-fixture';

// Enough distinct replies that every formula and code block has left both caches when it recurs.
const replies = Array.from({ length: 40 }, (_, variant) => longReply(variant));
const options = { time: 4000, warmupIterations: 3 };

let mine = 0;
let theirs = 0;

beforeAll(async () => {
  await Promise.all([loadKatex(), loadHighlighter()]);
});

describe('render a 100 KB reply (tables, code, maths)', () => {
  bench(
    'MarkdownView',
    () => {
      renderToStaticMarkup(<MarkdownView text={replies[mine++ % replies.length]} />);
    },
    options,
  );

  bench(
    'react-markdown + remark-gfm + remark-math + rehype-katex + rehype-highlight',
    () => {
      renderToStaticMarkup(
        <ReactMarkdown remarkPlugins={[remarkGfm, remarkMath]} rehypePlugins={[rehypeKatex, rehypeHighlight]}>
          {replies[theirs++ % replies.length]}
        </ReactMarkdown>,
      );
    },
    options,
  );
});
