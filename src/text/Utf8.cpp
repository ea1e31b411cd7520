#include "Utf8.h"

namespace quillon {
namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The sequence a lead byte starts: its length, and the range its second
// byte must fall in so that the sequence is neither overlong, nor a
// surrogate, nor beyond U+10FFFF. Length 0 for a byte that starts none.
struct Lead {
    std::size_t length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

Lead leadOf(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3, 0x80, 0xBF};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// How many bytes of `bytes` from its start follow the sequence its first
// byte leads (the lead included), up to the sequence's length.
std::size_t validPrefix(std::string_view bytes, const Lead& lead)
{
    std::size_t n = 1;
    while (n < lead.length && n < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[n]);
        const bool fits = n == 1 ? b >= lead.secondLow && b <= lead.secondHigh : isContinuation(b);
        if (!fits)
            break;
        ++n;
    }
    return n;
}

} // namespace

Utf8Char utf8CharAt(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first < 0x80)
        return {1, first};
    const Lead lead = leadOf(first);
    if (lead.length == 0 || validPrefix(bytes, lead) < lead.length)
        return {};
    char32_t code = first & (0x7F >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    return {lead.length, code};
}

std::size_t utf8IncompleteTail(std::string_view bytes)
{
    // A sequence is at most four bytes, so an unfinished one starts within
    // the last three.
    const std::size_t from = bytes.size() > 3 ? bytes.size() - 3 : 0;
    for (std::size_t start = from; start < bytes.size(); ++start) {
        const Lead lead = leadOf(static_cast<unsigned char>(bytes[start]));
        if (lead.length == 0)
            continue;
        const std::string_view tail = bytes.substr(start);
        if (tail.size() < lead.length && validPrefix(tail, lead) == tail.size())
            return tail.size();
    }
    return 0;
}

std::size_t utf8Length(char32_t code)
{
    if (code < 0x80)
        return 1;
    if (code < 0x800)
        return 2;
    if (code >= 0xD800 && code <= 0xDFFF)
        return 0;
    if (code < 0x10000)
        return 3;
    return code <= 0x10FFFF ? 4 : 0;
}

void appendUtf8(std::string& out, char32_t code)
{
    const std::size_t length = utf8Length(code);
    if (length == 0) {
        out.push_back('?');
        return;
    }
    if (length == 1) {
        out.push_back(static_cast<char>(code));
        return;
    }
    static constexpr unsigned char kLeadMark[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out.push_back(static_cast<char>(kLeadMark[length] | (code >> (6 * (length - 1)))));
    for (std::size_t i = length - 1; i > 0; --i)
        out.push_back(static_cast<char>(0x80 | ((code >> (6 * (i - 1))) & 0x3F)));
}

void appendUtf16(std::u16string& out, char32_t code)
{
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
        return;
    }
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

} // namespace quillon
