#pragma once
// The numbers a device prints in a text line, as the plot takes them.
//
// A line holds words: runs of bytes between separators (space, tab, comma,
// semicolon, other control bytes). A word that starts like a number (a digit,
// or a sign or a point before one, or 0x and a hex digit) gives that number;
// what follows the number within the word is its unit and is ignored
// ("23.4C", "5V", "12%"). A word that starts otherwise and is followed by ':'
// or '=' (spaces around them allowed) names the number in the next word
// ("t=23.4", "temp: 23.4", "a:1,b:2"). Unnamed numbers count by their place
// among the line's unnamed numbers, from 1. "nan" and "inf" (any case, signed,
// "infinity"), and decimals beyond a double's range, are numbers without a
// value: they keep their place and their name but give no sample. Any other
// word is text and is skipped; a name before it is forgotten.
//
// Bytes at 0x80 and above never start a number and belong to the word they
// are in: a name can hold Chinese characters in GBK or UTF-8 alike. No byte of
// a GBK or UTF-8 multi-byte character is a separator, ':' or '=', so the
// words come out the same in both encodings and the rule needs no encoding.
//
// Pure; any thread.
#include <cstddef>
#include <string_view>
#include <vector>

namespace quillon {

struct LineNumber {
    // The name's bytes as received (a view into the line); empty for an
    // unnamed number.
    std::string_view name;
    // 1-based place among the line's unnamed numbers; 0 for a named one.
    int position = 0;
    double value = 0;

    bool operator==(const LineNumber&) const = default;
};

// Appends the numbers of `line` (without its line break) to `out`, in the
// order they stand.
void parseLineNumbers(std::string_view line, std::vector<LineNumber>& out);

enum class NumberWord {
    Text,     // no number: the word is text
    Value,    // a number with a value
    NoValue,  // nan, inf, or a decimal beyond a double's range
};

// Reads the number at the start of `word`, if one is there.
NumberWord readNumber(std::string_view word, double& value);

}  // namespace quillon
