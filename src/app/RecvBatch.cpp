#include "RecvBatch.h"

namespace quillon {

void RecvBatch::add(const QString& text, RecvAppend how, std::size_t received) {
    if (text.isEmpty()) return;
    m_text += text;
    m_pieces.push_back({how, m_text.size(), received});
}

void RecvBatch::addRead(std::string_view bytes, std::chrono::steady_clock::time_point read, std::uint64_t opening) {
    if (bytes.empty()) return;
    m_readBytes += bytes;
    m_reads.push_back({m_readBytes.size(), read, opening});
}

RecvBatch::Shown RecvBatch::shownAfter(qsizetype areaLength, qsizetype textLimit) const {
    Shown shown;
    qsizetype length = areaLength;
    qsizetype keptFrom = 0;
    qsizetype start = 0;
    for (const Piece& piece : m_pieces) {
        if (piece.how == RecvAppend::Text && length > textLimit) {
            shown.emptyFirst = true;
            keptFrom = start;
            length = 0;
        }
        length += piece.end - start;
        start = piece.end;
    }
    shown.text = keptFrom == 0 ? m_text : m_text.mid(keptFrom);
    return shown;
}

}  // namespace quillon
