#include "RecvStore.h"

namespace quillon {

RecvStore::RecvStore() : m_wrap(m_buffer, m_widths) {}

RecvStore::Appended RecvStore::append(const QString& text)
{
    Appended appended;
    appended.changedFrom = m_wrap.lastRow();
    m_buffer.append(text);
    m_wrap.extend();
    if (m_buffer.size() > kMaxTextLength) {
        qint64 cut = m_buffer.end() - kMaxTextLength;
        // Never half a surrogate pair at the top.
        if (QChar::isLowSurrogate(m_buffer.at(cut)))
            ++cut;
        m_wrap.dropBefore(cut);
        m_buffer.dropBefore(cut);
        appended.dropped = true;
    }
    return appended;
}

void RecvStore::clear()
{
    m_buffer.clear();
    m_wrap.reset();
}

} // namespace quillon
