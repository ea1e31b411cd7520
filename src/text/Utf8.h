// UTF-8 as the areas read and write it, byte by byte, with no converter: the
// one place that says which byte sequences are characters.
//
// A sequence is a character only in its shortest form (no overlong forms),
// never a surrogate, and at most U+10FFFF, as RFC 3629 has it. Anything else
// is no character: its first byte is taken alone and the byte after it is
// read afresh, so a stray lead byte never swallows the CR, LF or ASCII
// character that follows it.
//
// Any thread; no state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

struct Utf8Char {
    std::size_t length = 0;  // bytes the character takes; 0: no character starts here
    char32_t code = 0;
};

// The character that starts `bytes`, if a whole one does.
Utf8Char utf8CharAt(std::string_view bytes);

// How many bytes at the end of `bytes` are the start of a character that
// the next bytes may complete (0 to 3): what a reader holds back so that a
// character split between two reads comes out whole.
std::size_t utf8IncompleteTail(std::string_view bytes);

// Bytes `code` takes in UTF-8; 0 for a surrogate or a value past U+10FFFF,
// which UTF-8 cannot carry.
std::size_t utf8Length(char32_t code);
// Appends the UTF-8 form of `code`; "?" for what UTF-8 cannot carry.
void appendUtf8(std::string& out, char32_t code);
// Appends `code` as UTF-16.
void appendUtf16(std::u16string& out, char32_t code);

} // namespace quillon
