// The thread pieces the chat screen hosts: the hook that sends and streams, and the message list.
export { useChat } from '../use-chat';
export { MessageList } from '../thread/MessageList';
