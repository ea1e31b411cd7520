#include "AreaBytes.h"

#include "Cp936.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <memory>

namespace quillon {
namespace {

constexpr char16_t kNone = 0;

// What code page 936 decodes each byte to on its own and each lead byte with
// each trail byte to, as one character that encodes back to the same bytes;
// kNone where it gives no such character. Asked of the converter once.
struct DecodeTable {
    std::array<char16_t, 0x100> single{};
    std::array<char16_t, 0x80 * 0x100> pair{};   // [(lead - 0x80) * 256 + trail]

    DecodeTable()
    {
        Cp936Decoder decoder;
        const auto one = [&decoder](std::string_view bytes) {
            const std::u16string out = decoder.decode(bytes);
            const bool whole = out.size() == 1 && out[0] != u'\uFFFD' && !decoder.pending();
            decoder.reset();
            // The area could not tell such a character from a raw byte or
            // keep it as it is; code page 936 has none of them.
            return whole && !isRawByteChar(out[0]) && !isAreaLineBreak(out[0]) && out[0] != u'\u00A0' ? out[0]
                                                                                                     : kNone;
        };
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = static_cast<char>(b);
            single[std::size_t(b)] = one(std::string_view(&byte, 1));
            for (int t = 0x40; t < 0x100; ++t) {
                const char bytes[2] = {byte, static_cast<char>(t)};
                pair[std::size_t((b - 0x80) * 0x100 + t)] = one(std::string_view(bytes, 2));
            }
        }
    }
};

const DecodeTable& decodeTable()
{
    static const auto table = std::make_unique<DecodeTable>();
    return *table;
}

// A byte below 0x80 that is a character of the area: printable ASCII and tab.
bool isAsciiChar(std::uint8_t b) { return b == '\t' || (b >= 0x20 && b < 0x7F); }

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One character of area text: the UTF-16 units it takes and the bytes it
// becomes, as areaTextToBytes converts it.
struct Character {
    std::size_t units;
    std::size_t bytes;
};

// A character the area could not keep as it is, or could not tell from a
// raw byte or a line break: the bytes of such a character stay raw bytes.
bool areaKeeps(char32_t c)
{
    return !(c < 0x10000 && (isRawByteChar(char16_t(c)) || isAreaLineBreak(char16_t(c)))) && c != 0x00A0
        && !(c >= 0x80 && c < 0xA0);
}

std::size_t characterBytes(std::u16string_view character, TextEncoding encoding)
{
    if (encoding == TextEncoding::Gbk)
        return character.size() == 2 ? cp936Length(character) : cp936Width(character[0]);
    if (character.size() == 2)
        return 4;
    return std::max<std::size_t>(1, utf8Length(character[0]));   // a lone surrogate is one "?"
}

Character characterAt(std::u16string_view text, std::size_t i, TextEncoding encoding)
{
    const char16_t c = text[i];
    const bool more = i + 1 < text.size();
    if (isAreaLineBreak(c))
        return {c == u'\r' && more && text[i + 1] == u'\n' ? 2u : 1u, 2};
    if (isRawByteChar(c))
        return {1, 1};
    const std::size_t units = isHighSurrogate(c) && more && isLowSurrogate(text[i + 1]) ? 2 : 1;
    return {units, characterBytes(text.substr(i, units), encoding)};
}

// Whether the encoding has a form for `character` (one unit, or a surrogate pair).
bool carried(std::u16string_view character, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return character.size() == 2 || !(isHighSurrogate(character[0]) || isLowSurrogate(character[0]));
    return character.size() == 1 && cp936Encodes(character[0]);
}

std::u16string areaTextFromUtf8(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text.push_back(u'\n');
            i += 2;
            continue;
        }
        if (b < 0x80) {
            text.push_back(isAsciiChar(b) ? char16_t(b) : rawByteChar(b));
            ++i;
            continue;
        }
        const Utf8Char c = utf8CharAt(bytes.substr(i));
        if (c.length > 0 && areaKeeps(c.code)) {
            appendUtf16(text, c.code);
            i += c.length;
        } else {
            // The byte after it is read afresh: it may well start real text.
            text.push_back(rawByteChar(b));
            ++i;
        }
    }
    return text;
}

std::string utf8FromAreaText(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isAreaLineBreak(c)) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            bytes += "\r\n";
        } else if (isRawByteChar(c)) {
            bytes.push_back(static_cast<char>(rawByteOf(c)));
        } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(bytes, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            appendUtf8(bytes, c);   // a lone surrogate is "?"
        }
    }
    return bytes;
}

std::u16string areaTextFromCp936(std::string_view bytes)
{
    const DecodeTable& table = decodeTable();
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        const bool more = i + 1 < bytes.size();
        const auto next = more ? static_cast<std::uint8_t>(bytes[i + 1]) : std::uint8_t(0);
        if (b == '\r' && more && next == '\n') {
            text.push_back(u'\n');
            ++i;
        } else if (b < 0x80) {
            text.push_back(isAsciiChar(b) ? char16_t(b) : rawByteChar(b));
        } else if (const char16_t c = table.single[b]; c != kNone) {
            text.push_back(c);
        } else if (const char16_t p = more ? table.pair[std::size_t((b - 0x80) * 0x100 + next)] : kNone; p != kNone) {
            text.push_back(p);
            ++i;
        } else {
            // The byte after it is read afresh: it may well start real text.
            text.push_back(rawByteChar(b));
        }
    }
    return text;
}

std::string cp936FromAreaText(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    // Runs of characters go to the converter together; raw bytes and line
    // breaks are written as they are.
    Cp936Encoder encoder;
    std::size_t run = 0;
    const auto encodeRun = [&](std::size_t end) {
        if (end > run)
            bytes += encoder.encode(text.substr(run, end - run));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isAreaLineBreak(c)) {
            encodeRun(i);
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            bytes += "\r\n";
            run = i + 1;
        } else if (isRawByteChar(c)) {
            encodeRun(i);
            bytes.push_back(static_cast<char>(rawByteOf(c)));
            run = i + 1;
        }
    }
    encodeRun(text.size());
    return bytes;
}

} // namespace

bool isAreaLineBreak(char16_t c)
{
    // CR, LF, and the editor's paragraph and line separators. The editor also
    // makes a paragraph of U+FDD0 and U+FDD1 (its frame marks) when they are
    // inserted, and gives them back as line breaks.
    return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

std::u16string bytesToAreaText(std::string_view bytes, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? areaTextFromUtf8(bytes) : areaTextFromCp936(bytes);
}

std::string areaTextToBytes(std::u16string_view text, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? utf8FromAreaText(text) : cp936FromAreaText(text);
}

std::size_t areaTextByteCount(std::u16string_view text, TextEncoding encoding)
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Character c = characterAt(text, i, encoding);
        bytes += c.bytes;
        i += c.units;
    }
    return bytes;
}

std::size_t areaTextFittingUnits(std::u16string_view text, std::size_t bytes, TextEncoding encoding)
{
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const Character c = characterAt(text, i, encoding);
        if (used + c.bytes > bytes)
            break;
        used += c.bytes;
        i += c.units;
    }
    return i;
}

Uncarried areaTextUncarried(std::u16string_view text, TextEncoding encoding)
{
    for (std::size_t i = 0; i < text.size();) {
        const Character c = characterAt(text, i, encoding);
        const char16_t unit = text[i];
        if (!isAreaLineBreak(unit) && !isRawByteChar(unit) && !carried(text.substr(i, c.units), encoding))
            return {i, c.units};
        i += c.units;
    }
    return {};
}

} // namespace quillon
