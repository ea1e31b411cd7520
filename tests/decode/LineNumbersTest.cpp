/*
 * Checks the numbers read from a line of text, and the lines cut from a stream of bytes. The first
 * half turns each parse into one compact string, so a single table compares names, places and
 * values at once. The second half feeds TextLines read by read and collects the lines with the
 * time of the read that began them. The last test joins the two, cutting one stream in many places
 * and parsing whatever lines come out.
 */
#include "LineNumbers.h"
#include "TextLines.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <string>
#include <vector>

namespace quillon {
namespace {

using namespace std::string_literals;

// "name=value" for a named number, "#place=value" for an unnamed one,
// separated by spaces; values in their shortest form.
std::string notation(const std::vector<LineNumber>& numbers) {
    std::string out;
    for (const LineNumber& n : numbers) {
        if (!out.empty()) out += ' ';
        out += n.name.empty() ? "#" + std::to_string(n.position) : std::string(n.name);
        out += '=';
        // The shortest form of a double takes at most 24 characters, so 32 is enough and the error
        // code of to_chars is not looked at.
        char buffer[32];
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n.value).ptr);
    }
    return out;
}

std::string parsed(std::string_view line) {
    std::vector<LineNumber> numbers;
    parseLineNumbers(line, numbers);
    return notation(numbers);
}

// The line is a std::string and not a C string because one case carries a NUL byte that must reach
// the parser.
struct LineCase {
    std::string line;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) {
    return os << '"' << c.line << '"';
}

class LineNumbersTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineNumbersTable, GivesTheNumbersOfTheLine) {
    EXPECT_EQ(parsed(GetParam().line), GetParam().expected);
}

// Some rows are less plain. 0xFFFFFFFFFFFFFFFF is 2^64 - 1, which a double rounds to 2^64. A bare
// 0x reads as 0. 12:30:05 gives three unnamed numbers, since a number before a colon is no name.
// The 0 of ADC0 belongs to the word, so 512 takes place 1. 1e999 overflows and gives no sample but
// uses up its place, leaving 2 at #2.
INSTANTIATE_TEST_SUITE_P(Formats, LineNumbersTable, ::testing::Values(
    // Unnamed numbers by place, every separator.
    LineCase{"1 2 3", "#1=1 #2=2 #3=3"},
    LineCase{"1,2,3", "#1=1 #2=2 #3=3"},
    LineCase{"1;2;3", "#1=1 #2=2 #3=3"},
    LineCase{"1\t2\t3", "#1=1 #2=2 #3=3"},
    LineCase{"  1 ,\t 2 ;;  3  ", "#1=1 #2=2 #3=3"},
    LineCase{"42", "#1=42"},
    // Decimals, signs, exponents, hex.
    LineCase{"-1.5e3 +2.25 .5 5. -0", "#1=-1500 #2=2.25 #3=0.5 #4=5 #5=-0"},
    LineCase{"1E-3,2e+2", "#1=0.001 #2=200"},
    LineCase{"0x1F 0XFF -0x10 0x", "#1=31 #2=255 #3=-16 #4=0"},
    LineCase{"0xFFFFFFFFFFFFFFFF", "#1=18446744073709551616"},
    // Named numbers.
    LineCase{"t=23.4 h=51", "t=23.4 h=51"},
    LineCase{"temp: 23.4", "temp=23.4"},
    LineCase{"a:1,b:2", "a=1 b=2"},
    LineCase{"x = -1.5e3 ; y\t:\t0x10", "x=-1500 y=16"},
    LineCase{"set_point=3 ch1=4", "set_point=3 ch1=4"},
    LineCase{"a=b=1", "b=1"},
    LineCase{"a==1", "a=1"},
    // Named and unnamed together: the place counts unnamed ones only.
    LineCase{"5 a=1 6", "#1=5 a=1 #2=6"},
    LineCase{"a=1 2", "a=1 #1=2"},
    // Units and text.
    LineCase{"temp=23.4C ok", "temp=23.4"},
    LineCase{"V: 3.3V I: 12mA 80%", "V=3.3 I=12 #1=80"},
    LineCase{"ADC0 512", "#1=512"},
    LineCase{"name: ok 5", "#1=5"},
    LineCase{"12:30:05", "#1=12 #2=30 #3=5"},
    LineCase{"=5", "#1=5"},
    LineCase{"a=", ""},
    // Lines without a number add nothing.
    LineCase{"", ""},
    LineCase{"hello world", ""},
    LineCase{"- + . e x", ""},
    LineCase{"version v1.2", ""},
    // nan and inf keep their place and name but give no sample.
    LineCase{"1,nan,3", "#1=1 #3=3"},
    LineCase{"a=nan b=2", "b=2"},
    LineCase{"a=-inf b=INF c=Infinity d=-nan(0x8000) e=1", "e=1"},
    LineCase{"1e999 2 -1e999", "#2=2"},
    LineCase{"info=3 nano=4", "info=3 nano=4"},
    // Names with Chinese characters, in UTF-8 and in GBK.
    LineCase{"温度=23.5 湿度: 40", "温度=23.5 湿度=40"},
    LineCase{"\xCE\xC2\xB6\xC8=23.5,\xCA\xAA\xB6\xC8:40", "\xCE\xC2\xB6\xC8=23.5 \xCA\xAA\xB6\xC8=40"},
    // A GBK trail byte that is a letter ("\x81\x65": 'e'; "\x81\x78": 'x') stays in its name.
    LineCase{"\x81\x65=1 \x81\x78=2", "\x81\x65=1 \x81\x78=2"},
    LineCase{"電壓(V)=3.3", "電壓(V)=3.3"},
    // Control bytes and NUL separate.
    LineCase{"1\x00" "2\x7F" "3"s, "#1=1 #2=2 #3=3"}));

// Each round adds one named number, so with the closing last=7 there must be count + 1 entries,
// the counter values running from 0 to count - 1.
TEST(LineNumbers, ReadsALineOfAHundredKilobytes) {
    std::string line;
    int count = 0;
    while (line.size() < 100 * 1024) {
        line += "v=" + std::to_string(count) + ", ";
        ++count;
    }
    line += "last=7";
    std::vector<LineNumber> numbers;
    parseLineNumbers(line, numbers);
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(count + 1));
    EXPECT_EQ(numbers[static_cast<std::size_t>(count) - 1].value, count - 1);
    EXPECT_EQ(numbers.back().name, "last");
    EXPECT_EQ(numbers.back().value, 7);
}

using Clock = std::chrono::steady_clock;

struct Line {
    std::string text;
    Clock::time_point read;
    bool operator==(const Line&) const = default;
};

// Returns only the lines that `bytes` completes, as copies; an unfinished rest stays in `lines`
// for the next call.
std::vector<Line> cut(TextLines& lines, std::string_view bytes, Clock::time_point read) {
    std::vector<Line> out;
    lines.feed(bytes, read, [&](std::string_view text, Clock::time_point first) { out.push_back({std::string(text), first}); });
    return out;
}

const Clock::time_point t1{std::chrono::milliseconds(1)};
const Clock::time_point t2{std::chrono::milliseconds(2)};
const Clock::time_point t3{std::chrono::milliseconds(3)};

TEST(TextLines, EndsLinesAtCrLfAndCrLf) {
    TextLines lines;
    EXPECT_EQ(cut(lines, "a=1\r\nb=2\nc=3\rd=4\n\ne", t1),
              (std::vector<Line>{{"a=1", t1}, {"b=2", t1}, {"c=3", t1}, {"d=4", t1}, {"", t1}}));
    // Only the unfinished e is kept back; the second of the two LFs gave the empty line.
    EXPECT_EQ(lines.held(), 1u);
}

TEST(TextLines, ALineInPiecesKeepsItsFirstPiecesTime) {
    TextLines lines;
    EXPECT_TRUE(cut(lines, "t=2", t1).empty());
    EXPECT_TRUE(cut(lines, "3.", t2).empty());
    // The first line keeps t1 though it ended at t3; h=5 lies wholly in the third read.
    EXPECT_EQ(cut(lines, "4\r\nh=5\r\n", t3), (std::vector<Line>{{"t=23.4", t1}, {"h=5", t3}}));
}

TEST(TextLines, CrLfSplitAcrossReadsIsOneBreak) {
    TextLines lines;
    // The CR ends the line at once, without waiting for an LF; the LF that opens the next read is
    // then swallowed as the rest of the same break.
    EXPECT_EQ(cut(lines, "a=1\r", t1), (std::vector<Line>{{"a=1", t1}}));
    EXPECT_EQ(cut(lines, "\nb=2\r", t2), (std::vector<Line>{{"b=2", t2}}));
    // A second LF is an empty line of its own.
    EXPECT_EQ(cut(lines, "\n\n", t3), (std::vector<Line>{{"", t3}}));
}

TEST(TextLines, AGapDropsTheLineCutOff) {
    TextLines lines;
    EXPECT_TRUE(cut(lines, "a=12", t1).empty());
    // Without the gap the pieces would join into a=123, a number the stream never held.
    lines.gap();
    EXPECT_EQ(cut(lines, "3\n", t2), (std::vector<Line>{{"3", t2}}));
}

TEST(TextLines, ALineBeyondTheLimitKeepsItsStart) {
    TextLines lines;
    const std::string chunk(4096, '7');
    std::size_t fed = 0;
    // Feeds more than 8192 bytes past the limit, with no break, so no line may come out yet.
    while (fed <= TextLines::kMaxLine + 8192) {
        EXPECT_TRUE(cut(lines, chunk, t1).empty());
        fed += chunk.size();
    }
    EXPECT_EQ(lines.held(), TextLines::kMaxLine);
    // The break ends the overlong line at its limit, and none of the surplus leaks into the next
    // line.
    const std::vector<Line> got = cut(lines, "\nx=1\n", t2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text.size(), TextLines::kMaxLine);
    EXPECT_EQ(got[1], (Line{"x=1", t2}));
}

// Any cut of a stream into reads gives the same lines and numbers as one
// read: numbers split across reads come out whole.
TEST(TextLines, EverySplitOfAStreamGivesTheSameNumbers) {
    // LF then CR is two breaks, and in CR CR LF the second CR pairs with the LF. Each leaves one
    // empty line, seen as || in the expected text.
    const std::string stream = "t=23.4 h=51\r\n-1.5e3,0x1F;温度: 7\n\ra:1,b:2\r\r\n";
    const auto numbersOf = [](const std::vector<std::string>& reads) {
        TextLines lines;
        std::string all;
        for (const std::string& r : reads)
            lines.feed(r, t1, [&](std::string_view line, Clock::time_point) {
                std::vector<LineNumber> numbers;
                parseLineNumbers(line, numbers);
                all += notation(numbers) + "|";
            });
        return all;
    };
    const std::string whole = numbersOf({stream});
    EXPECT_EQ(whole, "t=23.4 h=51|#1=-1500 #2=31 温度=7||a=1 b=2||");
    // Cuts the stream into three reads. Where a equals b the middle read is empty and must change
    // nothing, even between a CR and its LF. Cuts also fall inside numbers and inside the UTF-8
    // bytes of the name.
    for (std::size_t a = 0; a <= stream.size(); ++a)
        for (std::size_t b = a; b <= stream.size(); b += 3)
            EXPECT_EQ(numbersOf({stream.substr(0, a), stream.substr(a, b - a), stream.substr(b)}), whole)
                << "cut at " << a << " and " << b;
}

}  // namespace
}  // namespace quillon
