#include "HexText.h"

#include "HexDigits.h"

#include <algorithm>
#include <utility>

namespace quillon {
namespace {

int digitAt(std::string_view text, std::size_t i)
{
    return hexTextDigitValue(static_cast<unsigned char>(text[i]));
}

} // namespace

std::string toHexText(std::string_view bytes)
{
    std::string text(bytes.size() * 3, ' ');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[3 * i] = hexDigitChar(b >> 4);
        text[3 * i + 1] = hexDigitChar(b);
    }
    return text;
}

std::string HexReader::read(std::string_view hexText)
{
    const std::size_t count = hexTextByteCount(hexText.size());
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        if (const int h = digitAt(hexText, 3 * i); h >= 0)
            high_ = static_cast<std::uint8_t>(h);
        if (const int l = digitAt(hexText, 3 * i + 1); l >= 0)
            low_ = static_cast<std::uint8_t>(l);
        bytes[i] = static_cast<char>((high_ << 4) | low_);
    }
    return bytes;
}

bool readHexBytes(std::string_view text, std::string& bytes)
{
    std::string read;
    read.reserve(text.size() / 2);
    int high = -1;  // the first digit of a pair while its second is awaited
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            if (high >= 0)
                return false;  // a group of an odd number of digits
            continue;
        }
        const int digit = hexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0)
            return false;
        if (high < 0) {
            high = digit;
        } else {
            read.push_back(static_cast<char>((high << 4) | digit));
            high = -1;
        }
    }
    if (high >= 0)
        return false;
    bytes = std::move(read);
    return true;
}

std::string convertToHexText(std::string_view cp936Bytes)
{
    return toHexText(cp936Bytes.substr(0, std::min(cp936Bytes.size(), kMaxHexConvertBytes)));
}

std::string convertToPlainText(std::string_view hexText)
{
    HexReader reader;
    std::string bytes = reader.read(hexText);
    if (const auto zero = bytes.find('\0'); zero != std::string::npos)
        bytes.resize(zero);
    return bytes;
}

} // namespace quillon
