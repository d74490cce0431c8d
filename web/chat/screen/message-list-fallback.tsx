// Stand-in for the message list until the real one is wired into ./thread: the thread's text,
// the streaming reply and the last failure, without rendering or actions.
import { useChatStore } from '../chat-store';

export function MessageList(_props: Record<string, unknown>) {
  const messages = useChatStore((s) => s.messages);
  const streamingId = useChatStore((s) => s.streamingId);
  const streamingText = useChatStore((s) => s.streamingText);
  const error = useChatStore((s) => s.error);
  return (
    <div className="vb-thread">
      <div className="vb-thread-inner" role="log" aria-live="polite">
        {messages.map((message) => (
          <div key={message.id} id={`msg-${message.id}`} className={`vb-msg vb-msg-${message.role}`}>
            {message.text}
          </div>
        ))}
        {streamingId && <div className="vb-msg vb-msg-assistant vb-streaming">{streamingText}</div>}
        {error && (
          <div className="vb-error" role="alert">
            {error}
          </div>
        )}
      </div>
    </div>
  );
}
