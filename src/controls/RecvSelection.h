// The receive view's selection and its copies: an anchor and a cursor in the
// store's absolute offsets, so a selection stays on its characters while
// older text drops off the top. Copied to the clipboard on request, and to
// the X11 primary selection when the mouse ends one.
#pragma once

#include "RecvStore.h"

#include <QString>

#include <algorithm>

namespace quillon {

class RecvSelection {
public:
    explicit RecvSelection(const RecvStore& store) : m_store(store) {}

    qint64 anchor() const { return m_anchor; }
    qint64 cursor() const { return m_cursor; }
    qint64 from() const { return std::min(m_anchor, m_cursor); }
    qint64 to() const { return std::max(m_anchor, m_cursor); }
    bool isEmpty() const { return m_anchor == m_cursor; }
    bool contains(qint64 offset) const { return offset >= from() && offset < to(); }

    // Positions relative to the text as it is now.
    void set(qsizetype start, qsizetype end);
    qsizetype start() const { return qsizetype(from() - m_store.begin()); }
    qsizetype end() const { return qsizetype(to() - m_store.begin()); }

    // Absolute offsets: a press moves both ends (or the cursor only, to
    // extend), a drag the cursor.
    void press(qint64 offset, bool extend);
    void dragTo(qint64 offset) { m_cursor = offset; }
    void selectAll();
    // The word under `offset` (letters, digits and _), or the one unit.
    void selectWordAt(qint64 offset);
    // The store dropped its text before `offset`, or all of it (clear).
    void keepWithin();
    void clear() { m_anchor = m_cursor = 0; }

    QString text() const { return m_store.text(from(), to()); }
    void copy() const;
    void copyToPrimary() const;

private:
    const RecvStore& m_store;
    qint64 m_anchor = 0;
    qint64 m_cursor = 0;
};

} // namespace quillon
