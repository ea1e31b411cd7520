// Finding text in the receive view: the rule of what matches, and the
// matches counted over the view's own buffer, kept up as text comes and goes.
//
// What matches: the query's units in a row, ASCII letters without case, any
// other character as it is. In hex display a query of hex digits and blanks
// is hex byte text: its digits are read in pairs as bytes ("aa55", "AA 55"
// and "aa 55" alike find the bytes AA 55), and it matches only whole bytes
// of hex byte text, starting at a byte and, when its digits end a byte,
// ending with it, so "A 5" never matches across two bytes and a stamp's
// digits are no byte. The view wraps its text only where it shows it, so a
// match runs on across the end of a row.
//
// Counting: each match is counted by where it starts, per block of kBlock
// units, so that the number of a match, the next and the previous one are
// found from the counts and a scan of a block or two, whatever the length.
// Counting the whole buffer is done in parts (countSome) so that the window
// thread, which shows what the workers read, is never held for long; text
// appended is counted as it comes, text dropped at the top is taken off.
//
// Offsets are the buffer's absolute offsets (RecvBuffer.h). Not
// synchronised: the window thread's, like the buffer.
#pragma once

#include "RecvBuffer.h"

#include <QString>

#include <deque>
#include <optional>

namespace quillon {

class RecvFind {
public:
    static constexpr qint64 kBlock = 4096;

    explicit RecvFind(const RecvBuffer& buffer) : m_buffer(buffer) {}

    // A new query, read as hex byte text when `hexDisplay` and it is one.
    // Counting starts again; the old matches are forgotten.
    void setQuery(const QString& query, bool hexDisplay);
    // The units a match takes; 0 while there is nothing to find.
    qsizetype length() const { return m_pattern.size(); }

    // Counts the matches of about `budget` more units; true once every
    // match of the text there is now is counted.
    bool countSome(qint64 budget);
    bool counted() const { return m_pattern.isEmpty() || m_scanned >= lastStart(); }
    qint64 total() const { return m_total; }

    // The buffer dropped its text before begin(), or all of it (a clear).
    void dropped();

    // Whether a match starts at `offset`.
    bool matchesAt(qint64 offset) const;
    // The first match that starts at or after `from`, else the first of all
    // (around from the end to the top); none when there is none.
    std::optional<qint64> next(qint64 from) const;
    // The last match that starts before `before`, else the last of all.
    std::optional<qint64> previous(qint64 before) const;
    // The number of the match at `match` among all, from 1 (counted() only).
    qint64 numberOf(qint64 match) const;

    // Calls f(qint64 start) for every match that overlaps [from, to).
    template <class F>
    void forEachMatch(qint64 from, qint64 to, F&& f) const
    {
        if (m_pattern.isEmpty())
            return;
        for (qint64 s = std::max(m_buffer.begin(), from - length() + 1); s < to && s <= lastStart(); ++s) {
            if (matchesAt(s))
                f(s);
        }
    }

private:
    // The last offset a match can start at now, plus one.
    qint64 lastStart() const { return m_buffer.end() - length() + 1; }
    // Matches that start in [from, to), counted by scanning.
    qint64 countIn(qint64 from, qint64 to) const;
    // The first / last match that starts in [from, to), by scanning.
    std::optional<qint64> firstIn(qint64 from, qint64 to) const;
    std::optional<qint64> lastIn(qint64 from, qint64 to) const;
    // Calls f(qint64 start) for each match starting in [from, to) until it
    // returns false.
    template <class F>
    void scan(qint64 from, qint64 to, F&& f) const;
    qint64 blockCount(qint64 block) const;

    const RecvBuffer& m_buffer;
    // The query's units with ASCII letters in lower case.
    QString m_pattern;
    // Hex byte text: a match starts at a byte, and ends with one when
    // `m_endsByte`.
    bool m_hex = false;
    bool m_endsByte = false;
    // Matches starting before m_scanned are counted, in m_blocks[i] for block
    // m_firstBlock + i.
    qint64 m_scanned = 0;
    std::deque<qint64> m_blocks;
    qint64 m_firstBlock = 0;
    qint64 m_total = 0;
};

} // namespace quillon
