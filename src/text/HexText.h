// Hex byte text: two upper-case hex digits and one blank per byte, read back
// purely by position. Used by the receive worker (hex display), the send
// worker (hex input) and the hex edit control's conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// The conversion into hex byte text takes at most this many bytes, so its
// result (3 characters a byte) fits the send area's 4095 characters.
inline constexpr std::size_t kMaxHexConvertBytes = 1365;

// Writing rule: every byte becomes "HL " (high digit, low digit, blank), the
// last byte included, so n bytes give exactly 3n characters.
std::string toHexText(std::string_view bytes);

// Number of bytes a hex byte text of `length` characters holds: (L + 1) / 3.
constexpr std::size_t hexTextByteCount(std::size_t length) { return (length + 1) / 3; }

// Reading rule. Byte i is taken from the characters at 3i (high half) and
// 3i + 1 (low half); the character at 3i + 2 is never looked at. Only '0'-'9'
// and 'A'-'F' are digits. A position holding anything else (lower case
// included) leaves that half with the value it had in the byte before.
//
// The two halves are carried in the object: the send worker keeps one reader
// for its whole life, so the first byte of a send takes a missing half from
// the last byte read by an earlier send. A half for which no digit has ever
// been read is 0: a non-digit among the first two characters of the first
// text read gives 0 for that half.
//
// Not synchronised: one reader belongs to one thread.
class HexReader {
public:
    std::string read(std::string_view hexText);

    std::uint8_t high() const { return high_; }
    std::uint8_t low() const { return low_; }

private:
    std::uint8_t high_ = 0;
    std::uint8_t low_ = 0;
};

// Core of the hex edit control's ConvertToHex: the hex byte text of the
// first kMaxHexConvertBytes bytes (code page 936) of `cp936Bytes`; the rest is
// dropped.
std::string convertToHexText(std::string_view cp936Bytes);

// Hex typed by hand (a quick-send row, a list file's bytes), read whole or
// not at all: groups of hex digits of either case, separated by blanks
// (space, tab), each group an even number of digits read in pairs, so that
// "01 03 00 0A" and "0103000A" both give 01 03 00 0A. Anything else (another
// character, a group with an odd number of digits) makes the whole text
// invalid: false, and `bytes` is left alone. A text of blanks only gives no
// bytes and is valid.
bool readHexBytes(std::string_view text, std::string& bytes);

// Core of ConvertToText: the bytes the hex byte text holds, read with a fresh
// reader (missing halves start at 0), cut at the first zero byte.
std::string convertToPlainText(std::string_view hexText);

} // namespace quillon
