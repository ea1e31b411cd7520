// The receive view's text: an append-only run of UTF-16 units kept in chunks
// of fixed size, so the oldest text can be dropped from the front in O(1) and
// any unit is found by arithmetic. Offsets are absolute: they count every unit
// ever appended since the last clear, dropped ones included, so an offset
// keeps naming the same character while older text goes.
//
// A chunk holds one byte a character while its text is ASCII, then UTF-16
// from the first character beyond: hex byte text and ASCII text cost one byte
// a character, and the view can lay them out by arithmetic (one cell each).
// A Latin-1 letter or sign from code page 936 (° § é) is double-byte there
// and takes two cells, so it makes the chunk UTF-16 like any other.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <deque>

namespace quillon {

class RecvBuffer {
public:
    static constexpr qint64 kChunk = qint64(1) << 16;

    // A run of consecutive units inside one chunk; exactly one of latin1 and
    // utf16 is set.
    struct Span {
        qint64 offset;
        const char* latin1;
        const char16_t* utf16;
        qsizetype size;
    };

    void append(QStringView text);
    void clear();
    // Drops every unit before `offset` (clamped to the text).
    void dropBefore(qint64 offset);

    qint64 begin() const { return m_begin; }
    qint64 end() const { return m_end; }
    qint64 size() const { return m_end - m_begin; }

    char16_t at(qint64 offset) const;
    QString text(qint64 from, qint64 to) const;

    // Calls f(const Span&) for the units of [from, to) in order, chunk by
    // chunk; stops early when f returns false.
    template <class F>
    void forEachSpan(qint64 from, qint64 to, F&& f) const
    {
        from = std::max(from, m_begin);
        to = std::min(to, m_end);
        while (from < to) {
            const Chunk& chunk = m_chunks[std::size_t(from / kChunk - m_firstChunk)];
            const qsizetype inChunk = qsizetype(from % kChunk);
            const qsizetype count = qsizetype(std::min<qint64>(to - from, chunk.size() - inChunk));
            const Span span{from, chunk.wide ? nullptr : chunk.latin1.constData() + inChunk,
                            chunk.wide ? reinterpret_cast<const char16_t*>(chunk.utf16.constData()) + inChunk
                                       : nullptr,
                            count};
            if (!f(span))
                return;
            from += count;
        }
    }

private:
    struct Chunk {
        QByteArray latin1;
        QString utf16;
        bool wide = false;
        qsizetype size() const { return wide ? utf16.size() : latin1.size(); }
    };

    std::deque<Chunk> m_chunks;
    qint64 m_firstChunk = 0;   // number of the chunk m_chunks.front() is
    qint64 m_begin = 0;
    qint64 m_end = 0;
};

} // namespace quillon
