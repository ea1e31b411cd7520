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

    for (std::size_t i = 0; i < bytesRead.size(); ++i) {
        auto b = static_cast<unsigned char>(bytesRead[i]);
        if (afterLead) {
            afterLead = false;
            // Shown as the control byte it is. A zero in the text would end
            // it for every reader that takes it as a C string, and what
            // follows in the same read would be lost from view and file.
            if (b == 0)
                b = 0x08;
        } else if (b >= 0x80) {
            afterLead = true;
            if (i + 1 == bytesRead.size()) {
                carry.lead = b;
                break;   // held back for the next read
            }
        } else if ((b < 0x20 && b != '\r' && b != '\n') || b == 0x7F) {
            b = 0x08;
        }
        text.push_back(static_cast<char>(b));
    }
    carry.pending = afterLead;
    return text;
}

} // namespace quillon
