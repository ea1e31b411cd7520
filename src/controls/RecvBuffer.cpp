#include "RecvBuffer.h"

#include <algorithm>

namespace quillon {
namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

void RecvBuffer::append(QStringView text)
{
    while (!text.isEmpty()) {
        if (m_chunks.empty() || m_chunks.back().size() == kChunk) {
            if (m_chunks.empty())
                m_firstChunk = m_end / kChunk;
            m_chunks.emplace_back();
        }
        Chunk& chunk = m_chunks.back();
        const qsizetype room = qsizetype(kChunk - chunk.size());
        const QStringView piece = text.first(std::min(room, text.size()));
        if (!chunk.wide && !isAscii(piece)) {
            chunk.utf16 = QString::fromLatin1(chunk.latin1);
            chunk.latin1 = QByteArray();
            chunk.wide = true;
        }
        if (chunk.wide) {
            if (chunk.utf16.capacity() < kChunk)
                chunk.utf16.reserve(qsizetype(kChunk));
            chunk.utf16.append(piece);
        } else {
            if (chunk.latin1.capacity() < kChunk)
                chunk.latin1.reserve(qsizetype(kChunk));
            chunk.latin1.append(piece.toLatin1());
        }
        m_end += piece.size();
        text = text.sliced(piece.size());
    }
}

void RecvBuffer::clear()
{
    m_chunks.clear();
    m_firstChunk = 0;
    m_begin = 0;
    m_end = 0;
}

void RecvBuffer::dropBefore(qint64 offset)
{
    m_begin = std::clamp(offset, m_begin, m_end);
    while (!m_chunks.empty() && (m_firstChunk + 1) * kChunk <= m_begin) {
        m_chunks.pop_front();
        ++m_firstChunk;
    }
}

char16_t RecvBuffer::at(qint64 offset) const
{
    const Chunk& chunk = m_chunks[std::size_t(offset / kChunk - m_firstChunk)];
    const qsizetype i = qsizetype(offset % kChunk);
    return chunk.wide ? chunk.utf16[i].unicode() : char16_t(static_cast<unsigned char>(chunk.latin1[i]));
}

QString RecvBuffer::text(qint64 from, qint64 to) const
{
    QString out;
    out.reserve(qsizetype(std::max<qint64>(0, std::min(to, m_end) - std::max(from, m_begin))));
    forEachSpan(from, to, [&out](const Span& span) {
        if (span.latin1)
            out.append(QLatin1StringView(span.latin1, span.size));
        else
            out.append(QStringView(span.utf16, span.size));
        return true;
    });
    return out;
}

} // namespace quillon
