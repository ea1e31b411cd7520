#pragma once
// The send history: the messages sent with the send button or Ctrl+Enter,
// newest first, the last kKept distinct ones, and the walk back and forth
// through them that Ctrl+Up and Ctrl+Down make in the send area.
//
// A message is the send area's bytes as the send worker takes them
// (SendPayload: areaTextToCp936 of the text) and the input mode it was in:
// in hex input the bytes are the hex byte text itself. Bytes, not text, so a
// message comes back exactly through the area's bytes-to-text rule, raw
// bytes and line breaks included, whatever that rule decodes them as.
//
// Rules as plain data; the window applies them. Not synchronised.
#include <cstddef>
#include <string>
#include <vector>

namespace quillon {

struct SentMessage {
    std::string bytes;
    bool hex = false;

    friend bool operator==(const SentMessage&, const SentMessage&) = default;
};

class SendHistory {
public:
    static constexpr std::size_t kKept = 50;

    // A message sent: it goes to the top, a repeat of one already kept moves
    // there, and the oldest beyond kKept are let go. Ends a walk through the
    // history. Returns whether the list changed (the same message sent again
    // leaves it as it was).
    bool record(SentMessage message);
    // The list as a file held it, newest first: repeats after the first and
    // what lies beyond kKept are left out.
    void assign(std::vector<SentMessage> messages);
    void clear();

    const std::vector<SentMessage>& messages() const { return m_messages; }

    // The walk. older() gives the message before the one given last (the
    // newest when the walk starts), newer() the one after it; nullptr at
    // either end, where the walk stays. recall() gives the message at
    // `index` (newest 0) and continues the walk from there.
    const SentMessage* older();
    const SentMessage* newer();
    const SentMessage* recall(std::size_t index);

private:
    std::vector<SentMessage> m_messages;
    // The index given last in the walk; -1 before the walk starts.
    long m_walk = -1;
};

}  // namespace quillon
