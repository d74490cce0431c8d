// The generative-UI blocks as the rest of the program meets them: the block of a "vebo-ui" fence,
// the plain-markdown form of a reply, and the contexts the message list provides.
export { GenerativeBlock } from './blocks/GenerativeBlock';
export { flattenGenerativeBlocks } from './blocks/markdown';
export {
  BlockInteraction,
  RecommendationFetcher,
  type BlockInteractionValue,
  type RecommendationFetch,
} from './blocks/interaction';
