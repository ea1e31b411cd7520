#include "RecvFind.h"

#include <algorithm>
#include <cstring>

namespace quillon {
namespace {

char16_t fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool isHexDigitUnit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Where a byte of hex byte text may start: after a byte's blank, at the
// start of a line.
bool beforeByte(char16_t c)
{
    return c == u' ' || c == u'\r' || c == u'\n';
}

} // namespace

void RecvFind::setQuery(const QString& query, bool hexDisplay)
{
    m_pattern.clear();
    m_hex = false;
    m_endsByte = false;
    const bool hexText = hexDisplay && std::any_of(query.begin(), query.end(), isHexDigitUnit)
        && std::all_of(query.begin(), query.end(), [](QChar c) { return isHexDigitUnit(c) || isBlank(c); });
    if (hexText) {
        int digits = 0;
        for (const QChar c : query) {
            if (!isHexDigitUnit(c))
                continue;
            if (digits > 0 && digits % 2 == 0)
                m_pattern.append(u' ');
            m_pattern.append(c);
            ++digits;
        }
        m_hex = true;
        m_endsByte = digits % 2 == 0;
    } else {
        m_pattern = query;
    }
    for (QChar& c : m_pattern)
        c = QChar(fold(c.unicode()));
    m_blocks.clear();
    m_total = 0;
    m_scanned = m_buffer.begin();
    m_firstBlock = m_scanned / kBlock;
}

bool RecvFind::matchesAt(qint64 offset) const
{
    const qsizetype n = m_pattern.size();
    if (n == 0 || offset < m_buffer.begin() || offset + n > m_buffer.end())
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        if (fold(m_buffer.at(offset + i)) != m_pattern[i].unicode())
            return false;
    }
    if (!m_hex)
        return true;
    if (offset > m_buffer.begin() && !beforeByte(m_buffer.at(offset - 1)))
        return false;
    return !m_endsByte || (offset + n < m_buffer.end() && m_buffer.at(offset + n) == u' ');
}

template <class F>
void RecvFind::scan(qint64 from, qint64 to, F&& f) const
{
    from = std::max(from, m_buffer.begin());
    to = std::min(to, lastStart());
    if (m_pattern.isEmpty() || from >= to)
        return;
    const char16_t first = m_pattern[0].unicode();
    const bool letter = first >= u'a' && first <= u'z';
    bool going = true;
    // Candidates by their first unit, each then checked whole; the spans
    // reach as far as a match may start.
    m_buffer.forEachSpan(from, to, [&](const RecvBuffer::Span& span) {
        if (span.latin1) {
            if (first >= 0x80)
                return true;   // an ASCII chunk holds no other unit
            const char* p = span.latin1;
            const char* end = p + span.size;
            while (going && p < end) {
                const char* hit;
                if (letter) {
                    hit = p;
                    while (hit < end && char16_t(static_cast<unsigned char>(*hit) | 0x20) != first)
                        ++hit;
                } else {
                    hit = static_cast<const char*>(std::memchr(p, int(first), std::size_t(end - p)));
                    if (!hit)
                        hit = end;
                }
                if (hit == end)
                    break;
                const qint64 at = span.offset + (hit - span.latin1);
                if (matchesAt(at))
                    going = f(at);
                p = hit + 1;
            }
            return going;
        }
        for (qsizetype i = 0; going && i < span.size; ++i) {
            if (fold(span.utf16[i]) == first && matchesAt(span.offset + i))
                going = f(span.offset + i);
        }
        return going;
    });
}

qint64 RecvFind::countIn(qint64 from, qint64 to) const
{
    qint64 count = 0;
    scan(from, to, [&count](qint64) {
        ++count;
        return true;
    });
    return count;
}

std::optional<qint64> RecvFind::firstIn(qint64 from, qint64 to) const
{
    std::optional<qint64> found;
    scan(from, to, [&found](qint64 at) {
        found = at;
        return false;
    });
    return found;
}

std::optional<qint64> RecvFind::lastIn(qint64 from, qint64 to) const
{
    std::optional<qint64> found;
    scan(from, to, [&found](qint64 at) {
        found = at;
        return true;
    });
    return found;
}

qint64 RecvFind::blockCount(qint64 block) const
{
    const qint64 index = block - m_firstBlock;
    return index >= 0 && index < qint64(m_blocks.size()) ? m_blocks[std::size_t(index)] : 0;
}

bool RecvFind::countSome(qint64 budget)
{
    if (m_pattern.isEmpty())
        return true;
    // A budget of "all" must not overflow past the end.
    const qint64 to = budget >= lastStart() - m_scanned ? lastStart() : m_scanned + budget;
    if (to <= m_scanned)
        return counted();
    if (m_blocks.empty())
        m_firstBlock = m_scanned / kBlock;
    scan(m_scanned, to, [this](qint64 at) {
        const qint64 index = at / kBlock - m_firstBlock;
        while (qint64(m_blocks.size()) <= index)
            m_blocks.push_back(0);
        ++m_blocks[std::size_t(index)];
        ++m_total;
        return true;
    });
    m_scanned = to;
    return counted();
}

void RecvFind::dropped()
{
    const qint64 begin = m_buffer.begin();
    if (m_pattern.isEmpty())
        return;
    if (m_scanned < begin || m_scanned > m_buffer.end() || m_buffer.size() == 0) {
        // Everything counted is gone (or the buffer started again).
        m_blocks.clear();
        m_total = 0;
        m_scanned = begin;
        m_firstBlock = begin / kBlock;
        return;
    }
    while (!m_blocks.empty() && (m_firstBlock + 1) * kBlock <= begin) {
        m_total -= m_blocks.front();
        m_blocks.pop_front();
        ++m_firstBlock;
    }
    if (m_blocks.empty()) {
        m_firstBlock = begin / kBlock;
        return;
    }
    // The block the text now begins in: its matches from there on, which
    // include one that starts a byte at the new top.
    const qint64 recount = countIn(begin, std::min((m_firstBlock + 1) * kBlock, m_scanned));
    m_total += recount - m_blocks.front();
    m_blocks.front() = recount;
}

std::optional<qint64> RecvFind::next(qint64 from) const
{
    // The first match in [start, to): blocks counted without a match are
    // skipped, the rest scanned.
    const auto firstFrom = [this](qint64 start, qint64 to) -> std::optional<qint64> {
        qint64 s = start;
        while (s < std::min(to, m_scanned)) {
            const qint64 block = s / kBlock;
            const qint64 blockEnd = std::min({(block + 1) * kBlock, m_scanned, to});
            if (blockCount(block) > 0) {
                if (const auto found = firstIn(s, blockEnd))
                    return found;
            }
            s = blockEnd;
        }
        return firstIn(std::max(s, start), to);
    };
    from = std::clamp(from, m_buffer.begin(), m_buffer.end());
    if (const auto found = firstFrom(from, lastStart()))
        return found;
    return firstFrom(m_buffer.begin(), from);
}

std::optional<qint64> RecvFind::previous(qint64 before) const
{
    const auto lastBefore = [this](qint64 from, qint64 to) -> std::optional<qint64> {
        qint64 e = std::min(to, lastStart());
        if (e > m_scanned) {
            if (const auto found = lastIn(std::max(from, m_scanned), e))
                return found;
            e = m_scanned;
        }
        while (e > from) {
            const qint64 block = (e - 1) / kBlock;
            const qint64 blockStart = std::max(block * kBlock, from);
            if (blockCount(block) > 0) {
                if (const auto found = lastIn(blockStart, e))
                    return found;
            }
            e = blockStart;
        }
        return std::nullopt;
    };
    before = std::clamp(before, m_buffer.begin(), m_buffer.end());
    if (const auto found = lastBefore(m_buffer.begin(), before))
        return found;
    return lastBefore(before, m_buffer.end());
}

qint64 RecvFind::numberOf(qint64 match) const
{
    const qint64 block = match / kBlock;
    qint64 number = 1;
    for (qint64 b = m_firstBlock; b < block; ++b)
        number += blockCount(b);
    return number + countIn(std::max(block * kBlock, m_buffer.begin()), match);
}

} // namespace quillon
