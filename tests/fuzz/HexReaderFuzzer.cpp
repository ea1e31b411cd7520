// The reading rule over any text: byte count, digit positions, carried halves,
// reading in pieces, and the round trips through the writing rule.
#include "FuzzCheck.h"
#include "HexText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    if (size == 0)
        return 0;
    // The first byte chooses where the text is cut in two; the rest is the text.
    const std::size_t cutChoice = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    HexReader reader;
    const std::string bytes = reader.read(text);
    FUZZ_CHECK(bytes.size() == (text.size() + 1) / 3);

    std::uint8_t high = 0, low = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (const int h = digitValue(text[3 * i]); h >= 0)
            high = static_cast<std::uint8_t>(h);
        if (const int l = digitValue(text[3 * i + 1]); l >= 0)
            low = static_cast<std::uint8_t>(l);
        FUZZ_CHECK(static_cast<std::uint8_t>(bytes[i]) == ((high << 4) | low));
    }
    FUZZ_CHECK(reader.high() == high && reader.low() == low);

    // The send worker reads one send after another with the same reader: a
    // text cut at a triplet boundary reads the same as the whole.
    const std::size_t cut = std::min(3 * (cutChoice % (bytes.size() + 1)), text.size());
    HexReader pieces;
    std::string joined = pieces.read(text.substr(0, cut));
    joined += pieces.read(text.substr(cut));
    FUZZ_CHECK(joined == bytes);
    FUZZ_CHECK(pieces.high() == reader.high() && pieces.low() == reader.low());

    // Writing then reading gives the bytes back, with or without the last blank.
    const std::string hex = toHexText(text);
    FUZZ_CHECK(hex.size() == 3 * text.size());
    FUZZ_CHECK(HexReader().read(hex) == text);
    if (!hex.empty())
        FUZZ_CHECK(HexReader().read(std::string_view(hex).substr(0, hex.size() - 1)) == text);

    // The conversions: at most 1365 bytes, cut at the first zero byte.
    const std::string plain = convertToPlainText(text);
    FUZZ_CHECK(plain.size() <= bytes.size());
    FUZZ_CHECK(plain.find('\0') == std::string::npos);
    FUZZ_CHECK(bytes.compare(0, plain.size(), plain) == 0);
    const std::string converted = convertToHexText(text);
    FUZZ_CHECK(converted.size() <= 4095 && converted.size() % 3 == 0);
    std::string expected(text.substr(0, kMaxHexConvertBytes));
    expected.resize(std::min(expected.find('\0'), expected.size()));
    FUZZ_CHECK(convertToPlainText(converted) == expected);
    return 0;
}
