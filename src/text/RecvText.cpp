#include "RecvText.h"

#include "AreaBytes.h"
#include "Cp936.h"
#include "Utf8.h"

#include <algorithm>

namespace quillon {

std::string renderRecvText(LeadCarry& carry, std::string_view bytesRead, TextEncoding encoding)
{
    std::string text;
    if (bytesRead.empty())
        return text;

    text.reserve(bytesRead.size() + carry.heldCount);
    text.append(carry.held.begin(), carry.held.begin() + carry.heldCount);
    bool afterLead = carry.afterLead;
    for (const char c : bytesRead) {
        auto b = static_cast<unsigned char>(c);
        if (afterLead) {
            afterLead = false;
            // Shown as the control byte it is. A zero in the text would end
            // it for every reader that takes it as a C string, and what
            // follows in the same read would be lost from view and file.
            if (b == 0)
                b = 0x08;
        } else if (b >= 0x80) {
            afterLead = true;
        } else if ((b < 0x20 && b != '\r' && b != '\n') || b == 0x7F) {
            b = 0x08;
        }
        text.push_back(static_cast<char>(b));
    }
    carry.afterLead = afterLead;

    // A lead byte that ends the read waits for its trail byte; in UTF-8, a
    // sequence the read ended inside waits for the rest.
    const std::size_t hold = encoding == TextEncoding::Utf8 ? utf8IncompleteTail(text) : (afterLead ? 1 : 0);
    carry.heldCount = static_cast<std::uint8_t>(hold);
    std::copy(text.end() - std::ptrdiff_t(hold), text.end(), carry.held.begin());
    text.resize(text.size() - hold);
    return text;
}

std::u16string decodeRecvText(std::string_view text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Gbk) {
        // One decoder per thread: iconv's handles are costly to open.
        thread_local Cp936Decoder decoder;
        std::u16string units = decoder.decode(text);
        units += decoder.flush();
        return units;
    }
    std::u16string units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8CharAt(text.substr(i));
        if (c.length == 0 || (c.code < 0x10000 && isRawByteChar(char16_t(c.code)))) {
            units.push_back(rawByteChar(static_cast<std::uint8_t>(text[i])));
            ++i;
            continue;
        }
        appendUtf16(units, c.code);
        i += c.length;
    }
    return units;
}

} // namespace quillon
