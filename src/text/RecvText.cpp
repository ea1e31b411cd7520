#include "RecvText.h"

namespace quillon {

std::string renderRecvText(LeadCarry& carry, std::string_view bytesRead)
{
    std::string text;
    if (bytesRead.empty())
        return text;

    text.reserve(bytesRead.size() + 1);
    bool afterLead = carry.pending;
    if (afterLead)
        text.push_back(static_cast<char>(carry.lead));

    bool ended = false;   // a zero trail byte has ended the text
    for (std::size_t i = 0; i < bytesRead.size(); ++i) {
        auto b = static_cast<unsigned char>(bytesRead[i]);
        if (afterLead) {
            afterLead = false;
            if (b == 0)
                ended = true;
        } else if (b >= 0x80) {
            afterLead = true;
            if (i + 1 == bytesRead.size()) {
                carry.lead = b;
                break;   // held back for the next read
            }
        } else if ((b < 0x20 && b != '\r' && b != '\n') || b == 0x7F) {
            b = 0x08;
        }
        if (!ended)
            text.push_back(static_cast<char>(b));
    }
    carry.pending = afterLead;
    return text;
}

} // namespace quillon
