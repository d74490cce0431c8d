// The https links of a request: the first is where a new task starts, the others are further
// allowed sites. One rule with the renderer's, so what the reply shows as a link is what the task takes.
export { httpsAddresses as extractHttpsLinks } from '../../render/safe-href';
