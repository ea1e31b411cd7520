// The send area's byte rule over any bytes and any UTF-16 text: every byte
// string comes back from its area text, both hex round trips give back what
// they started with for zero-free strings of up to 1365 bytes, and counting
// agrees with converting.
#include "AreaBytes.h"
#include "FuzzCheck.h"
#include "HexText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::u16string text = bytesToAreaText(bytes);
    FUZZ_CHECK(areaTextToBytes(text) == bytes);
    FUZZ_CHECK(areaTextByteCount(text) == bytes.size());
    FUZZ_CHECK(text.size() <= bytes.size());

    // The hex round trips hold the bytes before the first zero, at most 1365.
    std::string held = bytes.substr(0, std::min(bytes.find('\0'), kMaxHexConvertBytes));
    const std::u16string heldText = bytesToAreaText(held);
    FUZZ_CHECK(areaTextToBytes(bytesToAreaText(convertToPlainText(toHexText(held)))) == held);
    FUZZ_CHECK(bytesToAreaText(convertToPlainText(convertToHexText(areaTextToBytes(heldText)))) == heldText);

    // The same input as UTF-16, as the editor might hold it: counting and
    // fitting agree with what the conversion gives.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const std::string out = areaTextToBytes(units);
    FUZZ_CHECK(areaTextByteCount(units) == out.size());
    const std::size_t limit = size ? data[0] * 4u : 0u;
    const std::size_t fit = areaTextFittingUnits(units, limit);
    FUZZ_CHECK(fit <= units.size());
    FUZZ_CHECK(areaTextByteCount(std::u16string_view(units).substr(0, fit)) <= limit);
    return 0;
}
