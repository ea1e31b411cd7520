#include "TextLines.h"

#include <algorithm>

namespace quillon {

void TextLines::hold(std::string_view piece, Time read) {
    if (!m_held) {
        m_held = true;
        m_first = read;
    }
    const std::size_t room = kMaxLine - std::min(kMaxLine, m_line.size());
    m_line.append(piece.substr(0, std::min(room, piece.size())));
}

void TextLines::gap() {
    m_line.clear();
    m_held = false;
    m_afterCR = false;
}

}  // namespace quillon
