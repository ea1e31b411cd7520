// The receive text rendering over any bytes and any carried lead byte.
#include "FuzzCheck.h"
#include "RecvText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    if (size < 3)
        return 0;
    // Byte 0: the carry before the first read; byte 1: where the reads part.
    const quillon::LeadCarry start{(data[0] & 1) != 0, static_cast<std::uint8_t>(data[0] | 0x80)};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t cut = data[1] % (bytes.size() + 1);

    LeadCarry carry = start;
    const std::string whole = renderRecvText(carry, bytes);
    // Every byte read shows, but a lead byte that ends the read and waits
    // for its trail byte.
    FUZZ_CHECK(whole.size() + (carry.pending ? 1 : 0) == bytes.size() + (start.pending ? 1 : 0));
    FUZZ_CHECK(wellFormed(whole));
    if (start.pending)
        FUZZ_CHECK(!whole.empty() && static_cast<std::uint8_t>(whole[0]) == start.lead);
    if (carry.pending)
        FUZZ_CHECK(carry.lead == static_cast<std::uint8_t>(bytes.back()));

    // An empty read changes nothing.
    LeadCarry idle = carry;
    FUZZ_CHECK(renderRecvText(idle, {}).empty());
    FUZZ_CHECK(idle.pending == carry.pending && idle.lead == carry.lead);

    // How the bytes are split between reads makes no difference: a
    // double-byte character is never cut, and no byte ends a text early.
    LeadCarry split = start;
    std::string joined = renderRecvText(split, bytes.substr(0, cut));
    joined += renderRecvText(split, bytes.substr(cut));
    FUZZ_CHECK(split.pending == carry.pending);
    if (split.pending)
        FUZZ_CHECK(split.lead == carry.lead);
    FUZZ_CHECK(joined == whole);
    return 0;
}
