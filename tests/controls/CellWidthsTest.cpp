#include "CellWidths.h"
#include "Cp936.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace quillon {
namespace {

std::string codeName(int code)
{
    char name[8];
    std::snprintf(name, sizeof name, code > 0xFF ? "%04X" : "%02X", code);
    return name;
}

// A character takes one cell per byte it has in code page 936, so a device's
// table lines up by bytes. Both tests walk the whole code page: every code
// that decodes to one character.
TEST(CellWidths, EveryDoubleByteCharacterOfTheCodePageTakesTwoCells)
{
    const CellWidths widths;
    int characters = 0;
    std::string wrong;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const char bytes[] = {char(lead), char(trail)};
            const std::u16string c = decodeCp936(std::string_view(bytes, 2));
            if (c.size() != 1 || c[0] == u'\uFFFD')
                continue;   // no character at this code (user-defined, unassigned)
            ++characters;
            if (widths.cells(c[0]) != 2)
                wrong += ' ' + codeName(lead << 8 | trail);
        }
    }
    EXPECT_GT(characters, 21000);   // all of them, not a handful
    EXPECT_EQ(wrong, "") << "codes whose character does not take two cells";
}

TEST(CellWidths, EverySingleByteTakesOneCellAndLineEndsNone)
{
    const CellWidths widths;
    std::string wrong;
    for (int byte = 0; byte <= 0xFF; ++byte) {
        // A lead byte alone, or a byte that is no character, shows as one U+FFFD.
        const char bytes[] = {char(byte)};
        const std::u16string c = decodeCp936(std::string_view(bytes, 1));
        ASSERT_EQ(c.size(), 1u) << codeName(byte);
        const int expected = byte == '\r' || byte == '\n' ? 0 : 1;
        if (widths.cells(c[0]) != expected)
            wrong += ' ' + codeName(byte);
    }
    EXPECT_EQ(wrong, "") << "bytes whose character takes the wrong number of cells";
}

// What UTF-8 brings beyond the code page: a wide character takes two cells
// as its glyph does, a narrow one one; a byte that did not decode, drawn as
// the byte in a box, takes one.
TEST(CellWidths, CharactersBeyondTheCodePage)
{
    const CellWidths widths;
    const struct {
        char16_t c;
        int cells;
    } cases[] = {
        {u'\uD55C', 2},   // Hangul 한
        {u'\u3400', 2},   // CJK extension A
        {u'\uAC00', 2},   // Hangul 가
        {u'\u0E01', 1},   // Thai
        {u'\uF7FF', 1},   // the raw byte FF
    };
    for (const auto& [c, cells] : cases) {
        EXPECT_FALSE(cp936Encodes(c)) << codeName(c) << " is in the code page: no case for this rule";
        EXPECT_EQ(widths.cells(c), cells) << codeName(c);
    }
}

} // namespace
} // namespace quillon
