// The front end's layers, lowest first: the base (web/app: bridge, service client, ui, frame, desktop
// adapters, sign-in, updates, account, pages, settings), the renderer (web/render), the features
// (web/chat, web/code, web/work, with web/agent below code and work), and on top the root
// (web/app/root and main.tsx). A module imports only from its own layer or the ones below it.
const root = '^web/app/(root/|main\\.tsx$)';
const base = '^web/app/(?!root/|main\\.tsx$)';
const features = '^web/(chat|code|work|agent)/';
const testSupport = ['^web/test/', '\\.test\\.tsx?$', '^tests/', '^bench/'];

// Features of one layer meet only through a seam: one module of the feature that uses the other,
// which alone imports from it. Each pair meets one way (the other side gets what it needs handed
// in, as work gets the chat's thread), so no two features depend on each other.
const peers = '^web/(chat|code|work)/';
const seams = [{ from: 'chat', to: 'work', module: '^web/chat/work-seam\\.tsx$' }];

module.exports = {
  forbidden: [
    {
      name: 'base-imports-upward',
      comment: 'The base knows nothing of the renderer, the features or the root.',
      severity: 'error',
      from: { path: base },
      to: { path: ['^web/render/', features, root] },
    },
    {
      name: 'render-imports-upward',
      comment: 'The renderer serves every feature, so it imports none of them, nor the root.',
      severity: 'error',
      from: { path: '^web/render/' },
      to: { path: [features, root] },
    },
    {
      name: 'agent-imports-upward',
      comment: 'The agent sits below the code and work features, which share it.',
      severity: 'error',
      from: { path: '^web/agent/' },
      to: { path: '^web/(chat|code|work)/' },
    },
    {
      name: 'feature-imports-root',
      comment: 'Only main.tsx and the root put the features together.',
      severity: 'error',
      from: { path: features },
      to: { path: root },
    },
    {
      name: 'feature-imports-feature-outside-seam',
      comment: 'A feature reaches another only through its declared seam module.',
      severity: 'error',
      from: { path: peers, pathNot: seams.map((seam) => seam.module) },
      to: { path: peers, pathNot: '^web/$1/' },
    },
    ...seams.flatMap((seam) => [
      {
        name: 'seam-reaches-past-its-feature',
        comment: `${seam.module} is where ${seam.from} meets ${seam.to}, and no other feature.`,
        severity: 'error',
        from: { path: seam.module },
        to: { path: peers, pathNot: [`^web/${seam.from}/`, `^web/${seam.to}/`] },
      },
      {
        name: 'features-meet-both-ways',
        comment: `${seam.from} imports ${seam.to}, so ${seam.to} takes what it needs of ${seam.from} as arguments.`,
        severity: 'error',
        from: { path: `^web/${seam.to}/` },
        to: { path: `^web/${seam.from}/` },
      },
    ]),
    {
      name: 'module-outside-the-layers',
      comment: 'Every front-end module lives in a layer, so that the rules above see it.',
      severity: 'error',
      from: { path: '^web/', pathNot: '^web/((app|render|chat|code|work|agent|test|styles|build)/|env\\.d\\.ts$)' },
      to: {},
    },
    {
      name: 'production-imports-test-support',
      comment: 'Fakes, fixtures and tests are for tests; the shipped bundle never reaches them.',
      severity: 'error',
      from: { path: '^web/', pathNot: testSupport },
      to: { path: testSupport },
    },
  ],
  options: {
    // Type-only imports tie layers together as much as value imports do.
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.app.json' },
    doNotFollow: { path: 'node_modules' },
  },
};
