/*
 * Checks how received text is broken into rows of character cells by comparing RecvWrap with a
 * slow model that places one unit at a time. layOut builds a Reference from the text, a starting
 * state and a column count; the fixture feeds the same text to a RecvBuffer and a RecvWrap, and
 * expectMatches compares the two. Here extend() follows an append to the buffer, and a drop goes
 * to the wrap before the buffer. Short tests with hand-counted offsets cover single rules, and the
 * last test covers RecvBuffer alone.
 */
#include "CellWidths.h"
#include "RecvBuffer.h"
#include "RecvWrap.h"

#include <gtest/gtest.h>

#include <QString>

#include <map>
#include <random>
#include <vector>

namespace quillon {
namespace {

// The placement rule written out unit by unit, with none of the marks, runs
// or drops of the real thing, to compare it with.
struct Reference {
    std::vector<qint64> row;   // per unit; -1 for the LF of a CR LF
    std::vector<int> col;
    std::vector<int> cells;
    std::vector<bool> lineBreak;
    std::map<qint64, qint64> rowStart;   // row -> first unit placed in it
    WrapState end;
    qint64 from = 0;
    qint64 length = 0;

    // A row with no unit of its own, such as the one after a final line break, starts at the end
    // of the text.
    qint64 start(qint64 r) const
    {
        const auto it = rowStart.find(r);
        return it == rowStart.end() ? length : it->second;
    }

    // A point left of a unit's middle picks that unit: a two-cell unit at column 2 takes x below
    // 3, and x = 3 goes on to the next. Past the last character of a row the answer is its line
    // break or, if the row wrapped, a unit of the next row.
    qint64 hit(qint64 r, double x) const
    {
        for (qint64 i = start(r); i < length; ++i) {
            const std::size_t k = std::size_t(i - from);
            if (row[k] < 0 || (cells[k] == 0 && !lineBreak[k]))
                continue;
            if (row[k] > r || lineBreak[k] || x < col[k] + cells[k] / 2.0)
                return i;
        }
        return length;
    }
};

// st is the state just before unit `from`, while text is the whole text, so offsets stay absolute
// even when the layout starts in the middle. The end state can serve as the start of a later
// layout.
Reference layOut(const QString& text, qint64 from, WrapState st, int columns, const CellWidths& widths)
{
    Reference ref;
    ref.from = from;
    ref.length = text.size();
    for (qint64 i = from; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int r = 0;
        // The LF of a CR LF records no row start, so in a, CR, LF, b row 1 starts at 3, not 2.
        // Clearing afterCR lets a second LF end a row of its own.
        if (c == u'\n' && st.afterCR) {
            st.afterCR = false;
            ref.row.push_back(-1);
            ref.col.push_back(0);
            ref.cells.push_back(0);
            ref.lineBreak.push_back(true);
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            ref.row.push_back(st.row);
            ref.col.push_back(st.col);
            ref.cells.push_back(0);
            ref.lineBreak.push_back(true);
            // emplace keeps the first unit seen for a row, so this break is the row's start only
            // when the row is empty.
            ref.rowStart.emplace(st.row, i);
            ++st.row;
            st.col = 0;
            st.afterCR = c == u'\r';
            continue;
        }
        const int w = widths.cells(c);
        // A full row wraps only when a unit with cells arrives, so a line break or zero-cell unit
        // stays on it. The col > 0 test puts a unit wider than the whole row at column 0 instead
        // of leaving an empty row above it.
        if (w > 0 && st.col > 0 && st.col + w > columns) {
            ++st.row;
            st.col = 0;
        }
        r = int(st.row);
        ref.row.push_back(st.row);
        ref.col.push_back(st.col);
        ref.cells.push_back(w);
        ref.lineBreak.push_back(false);
        ref.rowStart.emplace(r, i);
        st.col += w;
        st.afterCR = false;
    }
    ref.end = st;
    return ref;
}

QString randomText(std::mt19937& rng, int length, bool asciiOnly)
{
    // é is double-byte in code page 936: two cells, like 中.
    static const char16_t kUnits[] = {u'a', u'b', u' ', u'0', u'\r', u'\n', 0x08, 0xE9, u'中', u'，'};
    std::uniform_int_distribution<int> pick(0, asciiOnly ? 6 : 9);
    std::uniform_int_distribution<int> percent(0, 99);
    QString text;
    while (text.size() < length) {
        // Mostly letters, so that runs span several marks and rows wrap.
        if (percent(rng) < 70) {
            text.append(u'x');
        } else if (!asciiOnly && percent(rng) < 5) {
            text.append(QChar(0xD83D));   // U+1F600, a wide surrogate pair
            text.append(QChar(0xDE00));
        } else {
            text.append(QChar(kUnits[pick(rng)]));
        }
    }
    return text;
}

class RecvWrapFixture : public ::testing::Test {
protected:
    RecvBuffer buffer;
    CellWidths widths;
    RecvWrap wrap{buffer, widths};

    // Random cuts can fall inside a line, a CR LF or a surrogate pair, so the wrap has to carry
    // its state from one extend() to the next.
    void appendInPieces(const QString& text, std::mt19937& rng)
    {
        std::uniform_int_distribution<int> piece(1, 3000);
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype n = std::min<qsizetype>(piece(rng), text.size() - at);
            buffer.append(QStringView(text).sliced(at, n));
            wrap.extend();
            at += n;
        }
    }

    // A failed ASSERT leaves only this function; the calling test goes on.
    void expectMatches(const Reference& ref)
    {
        ASSERT_EQ(wrap.lastRow(), ref.end.row);
        for (qint64 r = wrap.firstRow() + 1; r <= wrap.lastRow(); ++r)
            ASSERT_EQ(wrap.rowStart(r).offset, ref.start(r)) << "row " << r;
        for (qint64 i = ref.from; i < ref.length; i += 7) {
            const std::size_t k = std::size_t(i - ref.from);
            if (ref.row[k] >= 0 && ref.cells[k] > 0) {
                ASSERT_EQ(wrap.rowOf(i), ref.row[k]) << "offset " << i;
            }
        }
        for (qint64 r = wrap.firstRow() + 1; r <= wrap.lastRow(); r += 3)
            for (double x : {0.0, 0.4, 1.6, 5.0, 1000.0})
                ASSERT_EQ(wrap.offsetAt(r, x), ref.hit(r, x)) << "row " << r << " x " << x;
    }
};

TEST_F(RecvWrapFixture, LineBreaksOfAllThreeKindsEndRows)
{
    wrap.setColumns(80);
    buffer.append(u"a\r\nb\rc\nd");
    wrap.extend();
    EXPECT_EQ(wrap.rowCount(), 4);
    EXPECT_EQ(wrap.rowStart(1).offset, 3);   // "b"
    EXPECT_EQ(wrap.rowStart(2).offset, 5);   // "c"
    EXPECT_EQ(wrap.rowStart(3).offset, 7);   // "d"
}

TEST_F(RecvWrapFixture, CrLfSplitBetweenAppendsIsOneBreak)
{
    wrap.setColumns(80);
    buffer.append(u"a\r");
    wrap.extend();
    EXPECT_EQ(wrap.rowCount(), 2);
    // The CR alone has already opened row 1, still empty; the LF must push its start to 3 and open
    // no further row.
    buffer.append(u"\nb");
    wrap.extend();
    EXPECT_EQ(wrap.rowCount(), 2);
    EXPECT_EQ(wrap.rowStart(1).offset, 3);
}

TEST_F(RecvWrapFixture, AWideCharacterThatDoesNotFitMovesDown)
{
    wrap.setColumns(5);
    buffer.append(u"ab中中");   // "ab中" takes 4 cells; the second 中 needs 2 more
    wrap.extend();
    EXPECT_EQ(wrap.rowCount(), 2);
    EXPECT_EQ(wrap.rowStart(1).offset, 3);
}

TEST_F(RecvWrapFixture, ALatinSignThatIsDoubleByteTakesTwoCells)
{
    // ° and § are two bytes in code page 936, as wide as 中 in a device's
    // table, though they are Latin-1 characters.
    wrap.setColumns(4);
    buffer.append(u"°C§C");   // "°C" takes 3 cells; § needs 2 more
    wrap.extend();
    EXPECT_EQ(wrap.rowCount(), 2);
    EXPECT_EQ(wrap.rowStart(1).offset, 2);
}

TEST_F(RecvWrapFixture, OneLongLineBreaksByArithmetic)
{
    wrap.setColumns(7);
    const QString line(100000, u'A');
    for (qsizetype at = 0; at < line.size(); at += 4100) {
        buffer.append(QStringView(line).sliced(at, std::min<qsizetype>(4100, line.size() - at)));
        wrap.extend();
    }
    // 100006 / 7 is 14286 in whole numbers: 14285 full rows and a last one of 5 units.
    EXPECT_EQ(wrap.rowCount(), (100000 + 6) / 7);
    // Row 585 covers offsets 4095 to 4101, across the first append boundary at 4100.
    for (qint64 r : {0, 1, 585, 586, 14285})
        EXPECT_EQ(wrap.rowStart(r).offset, r * 7);
    EXPECT_EQ(wrap.offsetAt(3, 2.4), 3 * 7 + 2);
    EXPECT_EQ(wrap.offsetAt(3, 2.6), 3 * 7 + 3);
}

struct RandomCase {
    unsigned seed;
    int columns;
    bool asciiOnly;
};

class RecvWrapRandom : public RecvWrapFixture, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(RecvWrapRandom, AgreesWithTheUnitByUnitRule)
{
    std::mt19937 rng(GetParam().seed);
    const QString text = randomText(rng, 30000, GetParam().asciiOnly);
    wrap.setColumns(GetParam().columns);
    appendInPieces(text, rng);
    expectMatches(layOut(text, 0, WrapState{}, GetParam().columns, widths));

    // Another width: everything rewraps.
    const int other = GetParam().columns + 3;
    wrap.setColumns(other);
    expectMatches(layOut(text, 0, WrapState{}, other, widths));

    // Old text drops off: the rows after it keep their places...
    const qint64 cut = 12345;
    const Reference full = layOut(text, 0, WrapState{}, other, widths);
    wrap.dropBefore(cut);
    buffer.dropBefore(cut);
    WrapState atCut = layOut(text.left(cut), 0, WrapState{}, other, widths).end;
    EXPECT_EQ(wrap.firstRow(), atCut.row);
    EXPECT_EQ(wrap.rowStart(wrap.firstRow()).offset, cut);
    Reference tail = full;
    // Row atCut.row may have begun before the cut, so its old start goes along with those above
    // it; later rows must keep both number and offset.
    tail.rowStart.erase(tail.rowStart.begin(), tail.rowStart.upper_bound(atCut.row));
    tail.from = 0;
    for (qint64 r = wrap.firstRow() + 1; r <= wrap.lastRow(); ++r)
        ASSERT_EQ(wrap.rowStart(r).offset, tail.start(r)) << "row " << r;

    // ...and a rewrap starts the first of them at column 0.
    wrap.rewrap();
    // Row and afterCR stay as they were: row numbers go on from the cut, and an LF there still
    // belongs to a CR just before it.
    atCut.col = 0;
    expectMatches(layOut(text, cut, atCut, other, widths));

    // Appends after a drop go on as before.
    const QString more = randomText(rng, 9000, GetParam().asciiOnly);
    appendInPieces(more, rng);
    expectMatches(layOut(text + more, cut, atCut, other, widths));
}

INSTANTIATE_TEST_SUITE_P(Table, RecvWrapRandom, ::testing::Values(
    RandomCase{1, 1, true}, RandomCase{2, 2, false}, RandomCase{3, 7, true},
    RandomCase{4, 7, false}, RandomCase{5, 80, true}, RandomCase{6, 80, false},
    RandomCase{7, 3, false}));

TEST(RecvBuffer, KeepsTextAcrossChunksAndDropsFromTheFront)
{
    RecvBuffer buffer;
    QString all;
    for (int i = 0; i < 300; ++i) {
        const QString piece = QString(1000, QChar(u'a' + i % 26)) + QString::fromUtf16(i % 7 == 0 ? u"中" : u"\r\n");
        buffer.append(piece);
        all += piece;
    }
    ASSERT_EQ(buffer.size(), all.size());
    EXPECT_EQ(buffer.text(buffer.begin(), buffer.end()), all);
    // text() takes an end offset where mid() takes a count, so both sides are the 10 units from
    // 65530.
    EXPECT_EQ(buffer.text(65530, 65540), all.mid(65530, 10));
    buffer.dropBefore(200000);
    EXPECT_EQ(buffer.begin(), 200000);
    EXPECT_EQ(buffer.text(buffer.begin(), buffer.end()), all.mid(200000));
    EXPECT_EQ(buffer.at(250000), all[250000].unicode());
    // Offsets went on counting the dropped text until here; clear() starts them again at 0.
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0);
    buffer.append(u"x");
    EXPECT_EQ(buffer.text(0, 1), QStringLiteral("x"));
}

} // namespace
} // namespace quillon
