// The send area's text and the bytes it stands for: the one rule by which
// bytes become the area's text and its text becomes bytes again, in the text
// encoding chosen (TextEncoding.h). Whatever enters the area as bytes (a data
// source, hex input switched off, a hex paste in text input, bar the bytes it
// types as keys) goes out byte for byte, and what the user types goes out in
// the encoding chosen.
//
// Bytes to text, from the first byte on:
// - CR followed by LF is one line break ("\n", as the editor gives back every
//   line break), as the platform's multi-line edit control holds a line break;
// - a byte that the encoding decodes to a character on its own (ASCII; in
//   code page 936 0x80 as the euro sign), or with the bytes after it (code
//   page 936: a lead byte and a trail byte; UTF-8: a whole sequence,
//   Utf8.h), is that character;
// - every other byte is one raw-byte character (rawByteChar): a byte the
//   encoding does not decode (FF, a lead byte at the end or before a byte that
//   does not continue it), a CR or LF that is not part of CR LF, a zero byte,
//   the control bytes other than tab, which have no glyph, and the bytes of a
//   character the editor would not keep as it is (a line separator, a
//   no-break space, a raw-byte character's own code, a C1 control). A
//   raw-byte character is a Private Use Area character that neither encoding
//   is ever decoded to here, so it is never taken for real text; the send
//   area draws it as a framed box with the byte's two hex digits. Being one
//   character, it is edited, copied and pasted inside the area like any
//   other, and comes back as its byte.
//
// Text to bytes: a raw-byte character is its byte; a line break (CR LF, a
// lone CR or LF, and the editor's paragraph and line separators and frame
// marks) is CR LF; every other character is its form in the encoding, and one
// that the encoding cannot carry (code page 936: an emoji, Thai; UTF-8: a lone
// surrogate) is "?". The area refuses such characters where they are typed or
// pasted (areaTextUncarried), so that "?" is never sent for them.
//
// So areaTextToBytes(bytesToAreaText(b, e), e) == b for every byte string and
// either encoding, and the 4096-byte limit of the area counts exactly what
// will go out. Switching the encoding turns the text into bytes by the old one
// and back into text by the new one: the bytes stay what they were.
//
// Any thread; the decoding table is built once, on first use.
#pragma once

#include "TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

inline constexpr char16_t kRawByteCharBase = 0xF700;

constexpr char16_t rawByteChar(std::uint8_t byte) { return static_cast<char16_t>(kRawByteCharBase + byte); }
constexpr bool isRawByteChar(char16_t c) { return c >= kRawByteCharBase && c <= kRawByteCharBase + 0xFF; }
constexpr std::uint8_t rawByteOf(char16_t c) { return static_cast<std::uint8_t>(c - kRawByteCharBase); }

// The area's line break characters, each sent as CR LF.
bool isAreaLineBreak(char16_t c);

std::u16string bytesToAreaText(std::string_view bytes, TextEncoding encoding = TextEncoding::Gbk);
std::string areaTextToBytes(std::u16string_view text, TextEncoding encoding = TextEncoding::Gbk);

// The size of areaTextToBytes(text), counted without converting the text.
std::size_t areaTextByteCount(std::u16string_view text, TextEncoding encoding = TextEncoding::Gbk);

// How many UTF-16 units of `text`, from its start, give at most `bytes`
// bytes: whole characters only, a surrogate pair and a CR LF each kept
// together.
std::size_t areaTextFittingUnits(std::u16string_view text, std::size_t bytes,
                                 TextEncoding encoding = TextEncoding::Gbk);

// Where the first character of `text` stands that the encoding cannot carry
// (it would go out as "?"), and how many units it takes; npos when every
// character goes out as itself.
struct Uncarried {
    std::size_t at = std::u16string_view::npos;
    std::size_t units = 0;
};
Uncarried areaTextUncarried(std::u16string_view text, TextEncoding encoding);

} // namespace quillon
