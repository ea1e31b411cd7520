/*
 * Walks a line once from left to right, cutting words at separator and assign bytes and handing
 * each word to readNumber, whose answer steers the rest. A text word either becomes the name held
 * for the next number or drops the one held; a number uses up that name, or else takes the next
 * unnamed place. The names given out are views, so the line's bytes must outlive the entries
 * appended. Nothing is kept between calls.
 */
#include "LineNumbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace quillon {
namespace {

// The unsigned parameter matters: as a signed char, a byte from 0x80 up would be negative, pass c
// < 0x20 and split a multi-byte name.
bool isSeparator(unsigned char c) {
    return c == ' ' || c == ',' || c == ';' || c < 0x20 || c == 0x7F;
}

bool isAssign(unsigned char c) {
    return c == ':' || c == '=';
}

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

unsigned char lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view word, std::string_view lowerWord) {
    if (word.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(static_cast<unsigned char>(word[i])) != static_cast<unsigned char>(lowerWord[i])) return false;
    return true;
}

// nan and inf as C's printf writes them ("nan", "-nan", "inf", "INF"), and
// glibc's "nan(...)"; a unit may follow as after any number ("inf%").
bool isNonFinite(std::string_view word) {
    for (std::string_view name : {std::string_view("infinity"), std::string_view("inf"), std::string_view("nan")}) {
        if (word.size() < name.size() || !equalsIgnoringCase(word.substr(0, name.size()), name)) continue;
        const std::string_view rest = word.substr(name.size());
        if (rest.empty() || rest.front() == '(') return true;
        const auto next = static_cast<unsigned char>(rest.front());
        // "info", "nano": words of their own.
        if (!(lower(next) >= 'a' && lower(next) <= 'z') && !isDigit(next) && next != '_') return true;
    }
    return false;
}

}  // namespace

NumberWord readNumber(std::string_view word, double& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    const std::string_view body = word.substr(i);
    // Without a hex digit after the x this is no hex number: "0xg" goes on to the decimal branch
    // and reads as 0 with the rest ignored.
    if (body.size() >= 3 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X') &&
        hexDigit(static_cast<unsigned char>(body[2])) >= 0) {
        // A hex integer; a double holds it exactly up to 2^53, and keeps its
        // magnitude beyond.
        double v = 0;
        for (std::size_t k = 2; k < body.size(); ++k) {
            const int d = hexDigit(static_cast<unsigned char>(body[k]));
            if (d < 0) break;
            v = v * 16 + d;
        }
        // Enough hex digits push v to infinity, which is reported like a decimal out of range.
        if (!std::isfinite(v)) return NumberWord::NoValue;
        value = negative ? -v : v;
        return NumberWord::Value;
    }
    // from_chars would itself accept a minus sign, inf or nan, so the first bytes are checked
    // here: "--5" stays text.
    const bool startsNumber =
        !body.empty() && (isDigit(static_cast<unsigned char>(body[0])) ||
                          (body[0] == '.' && body.size() > 1 && isDigit(static_cast<unsigned char>(body[1]))));
    if (!startsNumber) return isNonFinite(body) ? NumberWord::NoValue : NumberWord::Text;
    double v = 0;
    // Stops at the first byte that does not fit, so "23.4C" gives 23.4; an exponent is taken, so
    // "1e3" gives 1000.
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    (void)end;
    if (error == std::errc::result_out_of_range) return NumberWord::NoValue;
    if (error != std::errc{}) return NumberWord::Text;
    value = negative ? -v : v;
    return NumberWord::Value;
}

void parseLineNumbers(std::string_view line, std::vector<LineNumber>& out) {
    std::string_view name;
    int position = 0;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (isSeparator(c) || isAssign(c)) {
            // An assign that follows no name ("12:30", "=5") separates.
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < n && !isSeparator(static_cast<unsigned char>(line[i])) &&
               !isAssign(static_cast<unsigned char>(line[i])))
            ++i;
        const std::string_view word = line.substr(start, i - start);

        double value = 0;
        const NumberWord kind = readNumber(word, value);
        if (kind == NumberWord::Text) {
            // A name when an assign follows, spaces and tabs between.
            std::size_t k = i;
            while (k < n && (line[k] == ' ' || line[k] == '\t')) ++k;
            if (k < n && isAssign(static_cast<unsigned char>(line[k]))) {
                // A later name replaces one still waiting: in "a:b:5" the 5 is named b.
                name = word;
                i = k + 1;
            } else {
                // In "t= ERR 5" the word ERR drops t, so 5 counts as the first unnamed number
                // instead of passing for t's value.
                name = {};
            }
            continue;
        }
        LineNumber number;
        if (name.empty()) {
            // Counted before the kind is looked at, so "1,nan,3" gives places 1 and 3 and the 3
            // does not slip into the second series.
            number.position = ++position;
        } else {
            number.name = name;
            name = {};
        }
        number.value = value;
        if (kind == NumberWord::Value) out.push_back(number);
    }
}

}  // namespace quillon
