// Edit states written the way a reader pictures them: "41 4|2" is a caret
// at 4, "4[1 4]2 43" a selection from 1 to 4.
#pragma once

#include "HexTyping.h"

#include <QString>

#include <ostream>

namespace quillon::test {

inline QString q(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Marks are not stored, so each one's position is the text length so far: "4[1 4]2 43" gives the
// text "41 42 43", start 1 and end 4.
inline EditState parseState(QStringView picture)
{
    EditState st;
    for (QChar c : picture) {
        if (c == u'|') {
            st.setCaret(int(st.text.size()));
        } else if (c == u'[') {
            st.start = int(st.text.size());
        } else if (c == u']') {
            st.end = int(st.text.size());
        } else {
            st.text.append(c);
        }
    }
    if (!picture.contains(u'|') && !picture.contains(u'['))
        st.setCaret(int(st.text.size()));
    return st;
}

inline QString picture(const EditState& st)
{
    QString out = st.text;
    if (st.start == st.end) {
        out.insert(st.start, u'|');
    } else {
        // The closing mark goes in first, because inserting at start would shift end by one.
        out.insert(st.end, u']');
        out.insert(st.start, u'[');
    }
    return out;
}

} // namespace quillon::test

// Placed in QString's own namespace so that argument-dependent lookup finds it when a failed check
// prints a QString.
QT_BEGIN_NAMESPACE
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
