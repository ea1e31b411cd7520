// The code page 936 decoder over any bytes split anywhere, and the encoder
// over any UTF-16 (lone surrogates included).
#include "Cp936.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = data[0] % (bytes.size() + 1);

    const std::u16string whole = decodeCp936(bytes);
    FUZZ_CHECK(whole.size() <= bytes.size());

    // A sequence split between two calls decodes as it does in one piece.
    Cp936Decoder decoder;
    std::u16string joined = decoder.decode(bytes.substr(0, cut));
    joined += decoder.decode(bytes.substr(cut));
    joined += decoder.flush();
    FUZZ_CHECK(joined == whole);
    FUZZ_CHECK(!decoder.pending());

    // The same bytes as UTF-16: every unit becomes at most two bytes, and a
    // text without "?" and U+FFFD that encodes decodes back to itself.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i])
                                              | (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    const std::string encoded = encodeCp936(units);
    FUZZ_CHECK(encoded.size() <= 2 * units.size());
    // Counting without converting gives the same length.
    FUZZ_CHECK(cp936Length(units) == encoded.size());
    if (encoded.find('?') == std::string::npos && units.find(u'\uFFFD') == std::u16string::npos)
        FUZZ_CHECK(decodeCp936(encoded) == units);
    return 0;
}
