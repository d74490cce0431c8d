// The chat screen.
export { ChatScreen, type ChatMode, type ChatScreenProps, type SidebarHeaderArgs } from '../chat/screen/ChatScreen';
