// The receive view's text and where it breaks into rows: the buffer, the
// cells each unit takes and the wrap, kept in step. Only the newest
// kMaxTextLength units are kept; older text drops off the top.
#pragma once

#include "CellWidths.h"
#include "RecvBuffer.h"
#include "RecvWrap.h"

#include <utility>

namespace quillon {

class RecvStore {
public:
    // UTF-16 units kept (the receive file keeps everything). Hex and ASCII
    // text take one byte a character here.
    static constexpr qint64 kMaxTextLength = qint64(64) << 20;

    RecvStore();
    RecvStore(const RecvStore&) = delete;
    RecvStore& operator=(const RecvStore&) = delete;

    struct Appended {
        // The first row the append changed: the row the text continued.
        qint64 changedFrom = 0;
        // Older text went to make room; offsets before begin() are gone.
        bool dropped = false;
    };
    // Appends at the end; `text` is not empty.
    Appended append(const QString& text);
    void clear();

    // Sets the width in cells and rewraps.
    void setColumns(int columns) { m_wrap.setColumns(columns); }
    const RecvBuffer& buffer() const { return m_buffer; }
    const RecvWrap& wrap() const { return m_wrap; }
    qint64 begin() const { return m_buffer.begin(); }
    qint64 end() const { return m_buffer.end(); }
    qint64 size() const { return m_buffer.size(); }
    char16_t at(qint64 offset) const { return m_buffer.at(offset); }
    QString text(qint64 from, qint64 to) const { return m_buffer.text(from, to); }

private:
    RecvBuffer m_buffer;
    CellWidths m_widths;
    RecvWrap m_wrap;
};

} // namespace quillon
