#include "HexTyping.h"
#include "StateNotation.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::parseState;
using test::picture;
using test::q;

struct Case {
    const char16_t* before;
    const char16_t* input;   // typed characters, in order
    const char16_t* after;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << QString::fromUtf16(c.before) << " + " << QString::fromUtf16(c.input) << " -> "
              << QString::fromUtf16(c.after);
}

class Typing : public ::testing::TestWithParam<Case> {};

TEST_P(Typing, PlacesDigitsInTheTriplets)
{
    EditState st = parseState(QString::fromUtf16(GetParam().before));
    hex::typeChars(st, QString::fromUtf16(GetParam().input));
    EXPECT_EQ(picture(st), QString::fromUtf16(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Table, Typing, ::testing::Values(
    // Begun at the end, a digit shows as a whole byte with a low "0".
    Case{u"|", u"4", u"4|0"},
    Case{u"|", u"41", u"41|"},
    Case{u"|", u"414", u"41 4|0"},
    Case{u"|", u"4142", u"41 42|"},
    Case{u"|", u"ab", u"AB|"},
    Case{u"|", u"aBcDeF", u"AB CD EF|"},
    // Nothing but hex digits enters; blanks and line breaks are written by
    // the control, a double-byte or full-width character changes nothing.
    Case{u"|", u"G", u"|"},
    Case{u"|", u" ", u"|"},
    Case{u"|", u"\r", u"|"},
    Case{u"|", u"\n", u"|"},
    Case{u"|", u"\t", u"|"},
    Case{u"|", u"中", u"|"},
    Case{u"|", u"４", u"|"},
    Case{u"41 42|", u"g中 \r", u"41 42|"},
    // Inside the text a digit overwrites; at phase 2 the blank is skipped.
    Case{u"4|1 42", u"7", u"47| 42"},
    Case{u"41| 42", u"7", u"41 7|2"},
    Case{u"|41 42", u"7", u"7|1 42"},
    Case{u"41 4|2", u"7", u"41 47|"},
    // Phase 1 at the end: the low digit and the blank after it.
    Case{u"41 4|", u"2", u"41 42 |"},
    Case{u"41 42 |", u"3", u"41 42 3|0"},
    // Phase 2 just before a last blank: the digit lands after it.
    Case{u"41| ", u"5", u"41 5|"},
    // A digit over a selection replaces the selected bytes, whole triplets,
    // by a new byte begun where they were; what was not selected stays.
    Case{u"[41] 42", u"7", u"7|0 42"},
    Case{u"[41] 42", u"70", u"70| 42"},
    Case{u"4[1 4]2 43", u"7", u"7|0 43"},
    Case{u"41 [4]2 43", u"a", u"41 A|0 43"},
    Case{u"41[ ]42", u"7", u"41 7|0 42"},  // only a blank: nothing to remove
    Case{u"41[ 42]", u"7", u"41 7|0"},     // nothing follows: begun at the end
    Case{u"[41 42]", u"7", u"7|0"},
    Case{u"[41 42]", u"G", u"[41 42]"}));

struct KeyCase {
    const char16_t* before;
    const char16_t* after;
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c)
{
    return os << QString::fromUtf16(c.before) << " -> " << QString::fromUtf16(c.after);
}

class Backspace : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Backspace, RemovesAByteWithOneBlank)
{
    EditState st = parseState(QString::fromUtf16(GetParam().before));
    hex::backspace(st);
    EXPECT_EQ(picture(st), QString::fromUtf16(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Table, Backspace, ::testing::Values(
    KeyCase{u"41 42|", u"41|"},
    KeyCase{u"41|", u"|"},
    KeyCase{u"41| 42", u"|42"},        // the first byte takes the blank after it
    KeyCase{u"41 |42", u"|42"},
    KeyCase{u"41 42 |43", u"41 |43"},
    KeyCase{u"4|1 42", u"4|1 42"},     // phase 1: nothing
    KeyCase{u"41 4|2", u"41 4|2"},
    KeyCase{u"[41] 42", u"[41] 42"},   // a selection: nothing
    KeyCase{u"|41", u"|41"},
    KeyCase{u"|", u"|"}));

class DeleteKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DeleteKey, RemovesWholeTripletsOrResetsTheLowDigit)
{
    EditState st = parseState(QString::fromUtf16(GetParam().before));
    hex::deleteKey(st);
    EXPECT_EQ(picture(st), QString::fromUtf16(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Table, DeleteKey, ::testing::Values(
    KeyCase{u"|41 42 43", u"|42 43"},
    KeyCase{u"41 4|2 43", u"41 40| 43"},   // phase 1: the low digit becomes 0
    KeyCase{u"41| 42 43", u"41| 43"},      // phase 2: the blank and the next pair
    KeyCase{u"41 42|", u"41 42|"},
    KeyCase{u"41 4|", u"41 40|"},
    KeyCase{u"4[1 4]2 43", u"|43"},        // widened to 0..6, caret at 0
    KeyCase{u"41[ 42] 43", u"|41 43"},     // start of phase 2 moves on, end of phase 2 too
    KeyCase{u"[41 42 43]", u"|"},
    KeyCase{u"41 4[2 4]3", u"|41 "}));

struct WidenCase {
    const char16_t* before;
    int start;
    int end;
};

class Widening : public ::testing::TestWithParam<WidenCase> {};

TEST_P(Widening, MovesBothEndsToTripletBoundaries)
{
    EditState st = parseState(QString::fromUtf16(GetParam().before));
    hex::widenSelection(st);
    EXPECT_EQ(st.start, GetParam().start);
    EXPECT_EQ(st.end, GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(Table, Widening, ::testing::Values(
    WidenCase{u"41 4|2", 3, 5},            // a caret of phase 1 takes its triplet (cut to the text)
    WidenCase{u"41 4|2 43", 3, 6},
    WidenCase{u"41| 42", 3, 3},            // phase 2 caret: nothing to take
    WidenCase{u"|41 42", 0, 0},
    WidenCase{u"4[1 4]2 43", 0, 6},
    WidenCase{u"41[ 42 ]43", 3, 6},
    WidenCase{u"[41 42]", 0, 5}));

TEST(HexTypingLimit, RefusesAByteThatWouldPassTheLimit)
{
    // 1365 typed bytes leave 4094 characters: a new byte needs three more.
    EditState st;
    for (int i = 0; i < 1365; ++i)
        hex::typeChars(st, u"AB", 4096);
    ASSERT_EQ(st.text.size(), 4094);
    EXPECT_FALSE(hex::typeChar(st, u'1', 4096));
    EXPECT_EQ(st.text.size(), 4094);
    // Overwriting inside the text does not lengthen it and still works.
    st.setCaret(0);
    EXPECT_TRUE(hex::typeChar(st, u'1', 4096));
    EXPECT_TRUE(st.text.startsWith(u"1B "));
}

TEST(HexTypingLimit, ADigitOverASelectionNeedsNoMoreRoomThanItFrees)
{
    // Four characters at a limit of 4: a selected byte is replaced in place,
    // a selected blank alone would need three more characters.
    EditState st = parseState(u"[41] 4");
    EXPECT_TRUE(hex::typeChar(st, u'7', 4));
    EXPECT_EQ(picture(st), q(u"7|0 4"));
    st = parseState(u"4[1] 4");
    EXPECT_TRUE(hex::typeChar(st, u'7', 4));
    EXPECT_EQ(picture(st), q(u"7|0 4"));
    st = parseState(u"41[ ]4");
    EXPECT_FALSE(hex::typeChar(st, u'7', 4));
    EXPECT_EQ(picture(st), q(u"41[ ]4"));
}

TEST(HexTypingLimit, DeleteAtPhaseOneKeepsTheLengthAtTheLimit)
{
    EditState st = parseState(u"41 4|");
    EXPECT_FALSE(hex::deleteKey(st, 4));   // nothing to delete, no room for the "0"
    EXPECT_EQ(picture(st), q(u"41 4|"));
    st = parseState(u"41 4|2");
    EXPECT_TRUE(hex::deleteKey(st, 5));
    EXPECT_EQ(picture(st), q(u"41 40|"));
}

} // namespace
} // namespace quillon
