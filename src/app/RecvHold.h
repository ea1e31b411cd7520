#pragma once
// What the receive area holds back while "暂停显示" is ticked: the view
// stands still, while the port is still read, counted and written to the
// receive file, and what is shown meanwhile waits here. Unticked, all of it
// is appended in one show, in order, so that the area holds what it would
// have held without the pause.
//
// The rules of the appends are applied as they come (RecvBatch.h): a text
// append that would have found the area over the text display's limit
// empties it, and then everything before it need not wait; in text display
// little ever waits. What waits is bounded by the area's own bound
// (RecvStore::kMaxTextLength): past it the oldest appends that wait are
// dropped, from the view alone, never from the receive file, and the bytes
// read that they showed are counted, so that the view can say how many it
// skipped. Keeping what waits costs less than showing it would.
//
// Not synchronised: the window thread's.
#include "RecvBatch.h"
#include "RecvBuffer.h"
#include "RecvStore.h"

#include <QString>

#include <cstddef>
#include <deque>

namespace quillon {

class RecvHold {
public:
    // At most `maxText` units wait: by default the area's own bound.
    explicit RecvHold(qint64 maxText = RecvStore::kMaxTextLength);

    // `batch` is the show the window makes now, to an area of `areaLength`
    // characters that empties itself before a text append over `textLimit`.
    void add(const RecvBatch& batch, qsizetype areaLength, qsizetype textLimit);
    bool isEmpty() const { return !m_emptyFirst && m_text.size() == 0; }
    // The area was emptied by the user: what waits was read before and goes too.
    void clear();

    struct Shown {
        bool emptyFirst = false;  // empty the area first
        std::size_t skipped = 0;  // bytes read whose text was dropped from the front
    };
    Shown shown() const { return {m_emptyFirst, m_skipped}; }
    // Hands the text that waits to `append`, in pieces, in order; then
    // nothing waits.
    template <class F>
    void take(F&& append) {
        m_text.forEachSpan(m_text.begin(), m_text.end(), [&append](const RecvBuffer::Span& span) {
            append(span.latin1 ? QString::fromLatin1(span.latin1, span.size)
                               : QString(reinterpret_cast<const QChar*>(span.utf16), span.size));
            return true;
        });
        clear();
    }

    qint64 textLength() const { return m_text.size(); }

private:
    struct Piece {
        qint64 end;  // in m_text
        std::size_t received;
    };
    const qint64 m_maxText;
    bool m_emptyFirst = false;
    std::size_t m_skipped = 0;
    RecvBuffer m_text;
    std::deque<Piece> m_pieces;
};

}  // namespace quillon
