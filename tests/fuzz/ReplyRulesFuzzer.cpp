// The automatic-reply fields over any text: a match or a reply that reads
// has one byte per pair, hex bytes read back from their own hex text, and a
// pattern matches the bytes it was written from.
#include "FuzzCheck.h"
#include "ReplyRules.h"
#include "text/HexText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto pattern = parseBytePattern(text);
    const auto bytes = parseHexBytes(text);
    if (bytes) {
        FUZZ_CHECK(pattern && pattern->bytes == *bytes);
        FUZZ_CHECK(bytes->empty() || pattern->matches(*bytes + "tail"));
    }
    if (pattern) {
        FUZZ_CHECK(pattern->any.size() == pattern->bytes.size());
        FUZZ_CHECK(pattern->empty() || pattern->matches(pattern->bytes));
    }
    // The bytes themselves, written as hex text, read back whole.
    const auto back = parseHexBytes(toHexText(text));
    FUZZ_CHECK(back && *back == text);
    return 0;
}
