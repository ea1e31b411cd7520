#include "RecvSelection.h"

#include <QChar>
#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace quillon {
namespace {

// A double click selects at most this far either way.
constexpr qint64 kWordReach = 256;

bool isWordUnit(char16_t c)
{
    return c == u'_' || QChar(c).isLetterOrNumber() || QChar::isSurrogate(c);
}

} // namespace

void RecvSelection::set(qsizetype start, qsizetype end)
{
    m_anchor = m_store.begin() + std::clamp<qint64>(start, 0, m_store.size());
    m_cursor = m_store.begin() + std::clamp<qint64>(end, 0, m_store.size());
}

void RecvSelection::press(qint64 offset, bool extend)
{
    if (!extend)
        m_anchor = offset;
    m_cursor = offset;
}

void RecvSelection::selectAll()
{
    m_anchor = m_store.begin();
    m_cursor = m_store.end();
}

void RecvSelection::selectWordAt(qint64 offset)
{
    if (offset >= m_store.end())
        return;
    qint64 from = offset;
    qint64 to = offset + 1;
    if (isWordUnit(m_store.at(offset))) {
        const qint64 lowest = std::max(m_store.begin(), offset - kWordReach);
        const qint64 highest = std::min(m_store.end(), offset + kWordReach);
        while (from > lowest && isWordUnit(m_store.at(from - 1)))
            --from;
        while (to < highest && isWordUnit(m_store.at(to)))
            ++to;
    }
    m_anchor = from;
    m_cursor = to;
}

void RecvSelection::keepWithin()
{
    m_anchor = std::clamp(m_anchor, m_store.begin(), m_store.end());
    m_cursor = std::clamp(m_cursor, m_store.begin(), m_store.end());
}

void RecvSelection::copy() const
{
    if (!isEmpty())
        QGuiApplication::clipboard()->setText(text());
}

void RecvSelection::copyToPrimary() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && !isEmpty())
        clipboard->setText(text(), QClipboard::Selection);
}

} // namespace quillon
