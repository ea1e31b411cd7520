#include "RecvHold.h"

namespace quillon {

RecvHold::RecvHold(qint64 maxText) : m_maxText(maxText) {}

void RecvHold::add(const RecvBatch& batch, qsizetype areaLength, qsizetype textLimit) {
    batch.forEachAppend([&](QStringView text, RecvAppend how, std::size_t received) {
        const qint64 length = (m_emptyFirst ? 0 : areaLength) + m_text.size();
        if (how == RecvAppend::Text && length > textLimit) {
            // Emptied by this append: what waited would have gone with it.
            clear();
            m_emptyFirst = true;
        }
        m_text.append(text);
        m_pieces.push_back({m_text.end(), received});
        while (m_text.size() > m_maxText && m_pieces.size() > 1) {
            m_skipped += m_pieces.front().received;
            m_text.dropBefore(m_pieces.front().end);
            m_pieces.pop_front();
        }
    });
}

void RecvHold::clear() {
    m_emptyFirst = false;
    m_skipped = 0;
    m_text.clear();
    m_pieces.clear();
}

}  // namespace quillon
