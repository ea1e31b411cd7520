// The receive text rendering over any bytes, any carry and either encoding.
#include "AreaBytes.h"
#include "FuzzCheck.h"
#include "RecvText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using quillon::LeadCarry;
using quillon::TextEncoding;

// In the rendered text every byte that is not a trail byte is a lead byte, a
// printable character, CR, LF or 0x08; a zero byte never appears.
bool wellFormed(std::string_view text)
{
    bool afterLead = false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            return false;
        if (afterLead) {
            afterLead = false;
            continue;
        }
        if (b >= 0x80)
            afterLead = true;
        else if (b == 0x7F || (b < 0x20 && b != 0x08 && b != '\r' && b != '\n'))
            return false;
    }
    return true;
}

std::string heldOf(const LeadCarry& carry)
{
    return std::string(carry.held.begin(), carry.held.begin() + carry.heldCount);
}

bool sameCarry(const LeadCarry& a, const LeadCarry& b)
{
    return a.afterLead == b.afterLead && heldOf(a) == heldOf(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    if (size < 3)
        return 0;
    // Byte 0: the carry before the first read (a pending lead byte) and the
    // encodings of the two reads; byte 1: where the reads part.
    LeadCarry start;
    if (data[0] & 1) {
        start.afterLead = true;
        start.held[0] = static_cast<std::uint8_t>(data[0] | 0x80);
        start.heldCount = 1;
    }
    const TextEncoding first = (data[0] & 2) ? TextEncoding::Utf8 : TextEncoding::Gbk;
    const TextEncoding second = (data[0] & 4) ? TextEncoding::Utf8 : TextEncoding::Gbk;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t cut = data[1] % (bytes.size() + 1);

    for (const TextEncoding encoding : {TextEncoding::Gbk, TextEncoding::Utf8}) {
        LeadCarry carry = start;
        const std::string whole = renderRecvText(carry, bytes, encoding);
        // Every byte read shows, but the start of a character that ends the
        // read and waits for the rest.
        FUZZ_CHECK(whole.size() + carry.heldCount == bytes.size() + start.heldCount);
        FUZZ_CHECK(carry.heldCount <= (encoding == TextEncoding::Utf8 ? 3 : 1));
        FUZZ_CHECK(wellFormed(whole + heldOf(carry)));
        if (start.heldCount > 0 && !whole.empty())
            FUZZ_CHECK(static_cast<std::uint8_t>(whole[0]) == start.lead());
        // A text never ends inside a character: each decodes on its own, and
        // in UTF-8 every byte shows as a character or as itself.
        const std::u16string shown = decodeRecvText(whole, encoding);
        if (encoding == TextEncoding::Utf8) {
            std::size_t rawBytes = 0;
            for (const char16_t c : shown)
                rawBytes += isRawByteChar(c) ? 1 : 0;
            FUZZ_CHECK(rawBytes <= whole.size());
        }

        // An empty read changes nothing.
        LeadCarry idle = carry;
        FUZZ_CHECK(renderRecvText(idle, {}, encoding).empty());
        FUZZ_CHECK(sameCarry(idle, carry));

        // How the bytes are split between reads makes no difference: a
        // character is never cut, and no byte ends a text early.
        LeadCarry split = start;
        std::string joined = renderRecvText(split, bytes.substr(0, cut), encoding);
        joined += renderRecvText(split, bytes.substr(cut), encoding);
        FUZZ_CHECK(sameCarry(split, carry));
        FUZZ_CHECK(joined == whole);
    }

    // Whatever the encoding of each read, the bytes rendered and held are
    // the same: the receive file does not depend on the choice.
    LeadCarry gbk = start;
    const std::string gbkText = renderRecvText(gbk, bytes, TextEncoding::Gbk) + heldOf(gbk);
    LeadCarry mixed = start;
    std::string mixedText = renderRecvText(mixed, bytes.substr(0, cut), first);
    mixedText += renderRecvText(mixed, bytes.substr(cut), second);
    FUZZ_CHECK(mixedText + heldOf(mixed) == gbkText);
    FUZZ_CHECK(mixed.afterLead == gbk.afterLead);
    return 0;
}
