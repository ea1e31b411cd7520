// The send area's byte rule over any bytes and any UTF-16 text, in both
// encodings: every byte string comes back from its area text, also through a
// switch of the encoding and back, both hex round trips give back what they
// started with for zero-free strings of up to 1365 bytes, and counting,
// fitting and the check for what an encoding cannot carry agree with
// converting.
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
    const TextEncoding encodings[] = {TextEncoding::Gbk, TextEncoding::Utf8};

    for (const TextEncoding encoding : encodings) {
        const TextEncoding other = encoding == TextEncoding::Gbk ? TextEncoding::Utf8 : TextEncoding::Gbk;
        const std::u16string text = bytesToAreaText(bytes, encoding);
        FUZZ_CHECK(areaTextToBytes(text, encoding) == bytes);
        FUZZ_CHECK(areaTextByteCount(text, encoding) == bytes.size());
        FUZZ_CHECK(text.size() <= bytes.size());
        FUZZ_CHECK(areaTextUncarried(text, encoding).at == std::u16string_view::npos);

        // Switched to the other encoding and back: the same bytes, the same text.
        const std::u16string switched = bytesToAreaText(areaTextToBytes(text, encoding), other);
        FUZZ_CHECK(areaTextToBytes(switched, other) == bytes);
        FUZZ_CHECK(bytesToAreaText(areaTextToBytes(switched, other), encoding) == text);

        // The hex round trips hold the bytes before the first zero, at most 1365.
        std::string held = bytes.substr(0, std::min(bytes.find('\0'), kMaxHexConvertBytes));
        const std::u16string heldText = bytesToAreaText(held, encoding);
        FUZZ_CHECK(areaTextToBytes(bytesToAreaText(convertToPlainText(toHexText(held)), encoding), encoding) == held);
        FUZZ_CHECK(bytesToAreaText(convertToPlainText(convertToHexText(areaTextToBytes(heldText, encoding))),
                                   encoding) == heldText);
    }

    // The same input as UTF-16, as the editor might hold it: counting and
    // fitting agree with what the conversion gives, and text that the
    // encoding carries whole comes back from its bytes.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    for (const TextEncoding encoding : encodings) {
        const std::string out = areaTextToBytes(units, encoding);
        FUZZ_CHECK(areaTextByteCount(units, encoding) == out.size());
        const std::size_t limit = size ? data[0] * 4u : 0u;
        const std::size_t fit = areaTextFittingUnits(units, limit, encoding);
        FUZZ_CHECK(fit <= units.size());
        FUZZ_CHECK(areaTextByteCount(std::u16string_view(units).substr(0, fit), encoding) <= limit);
        const Uncarried uncarried = areaTextUncarried(units, encoding);
        if (uncarried.at == std::u16string_view::npos)
            FUZZ_CHECK(areaTextToBytes(bytesToAreaText(out, encoding), encoding) == out);
        else
            FUZZ_CHECK(uncarried.at + uncarried.units <= units.size() && uncarried.units >= 1);
    }
    return 0;
}
