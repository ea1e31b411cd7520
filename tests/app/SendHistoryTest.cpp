// The rules of what the sending builds up: the send history (newest first,
// 50 distinct, a repeat moved to the top, the walk of Ctrl+Up and Ctrl+Down),
// what a quick-send row sends (all of it or nothing), and the two lists'
// files (bytes as hex text that come back exactly, a file that is not the
// list set aside, a list that cannot be written said once).
#include "AreaText.h"
#include "QuickSend.h"
#include "SendHistory.h"
#include "SendLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

SentMessage text(const std::string& bytes) { return {bytes, false}; }
SentMessage hex(const std::string& bytes) { return {bytes, true}; }

std::vector<std::string> byteStrings(const SendHistory& h) {
    std::vector<std::string> out;
    for (const SentMessage& m : h.messages()) out.push_back(m.bytes + (m.hex ? " (hex)" : ""));
    return out;
}

TEST(SendHistory, KeepsTheNewestFirstAndMovesARepeatToTheTop) {
    SendHistory h;
    EXPECT_TRUE(h.record(text("A")));
    EXPECT_TRUE(h.record(text("B")));
    EXPECT_TRUE(h.record(hex("41 ")));
    EXPECT_EQ(byteStrings(h), (std::vector<std::string>{"41  (hex)", "B", "A"}));
    // A repeat moves up, and is not kept twice.
    EXPECT_TRUE(h.record(text("A")));
    EXPECT_EQ(byteStrings(h), (std::vector<std::string>{"A", "41  (hex)", "B"}));
    // The same message sent again changes nothing (nothing to write).
    EXPECT_FALSE(h.record(text("A")));
    // The same bytes in the other mode are another message.
    EXPECT_TRUE(h.record(hex("A")));
    EXPECT_EQ(h.messages().size(), 4u);
}

TEST(SendHistory, FiftyOneMessagesKeepTheLastFifty) {
    SendHistory h;
    for (int i = 0; i < 51; ++i) h.record(text("m" + std::to_string(i)));
    ASSERT_EQ(h.messages().size(), SendHistory::kKept);
    EXPECT_EQ(SendHistory::kKept, 50u);
    EXPECT_EQ(h.messages().front().bytes, "m50");
    EXPECT_EQ(h.messages().back().bytes, "m1");
    // A repeat of a kept one at the limit lets none go.
    h.record(text("m1"));
    EXPECT_EQ(h.messages().size(), 50u);
    EXPECT_EQ(h.messages().back().bytes, "m2");
}

TEST(SendHistory, WalksOlderAndNewerAndStaysAtTheEnds) {
    SendHistory h;
    EXPECT_EQ(h.older(), nullptr) << "nothing to walk";
    for (const char* m : {"1", "2", "3"}) h.record(text(m));
    // Newest first: 3, 2, 1.
    EXPECT_EQ(h.newer(), nullptr) << "the walk has not started";
    EXPECT_EQ(h.older()->bytes, "3");
    EXPECT_EQ(h.older()->bytes, "2");
    EXPECT_EQ(h.older()->bytes, "1");
    EXPECT_EQ(h.older(), nullptr);
    EXPECT_EQ(h.newer()->bytes, "2") << "the walk stayed at the oldest";
    EXPECT_EQ(h.newer()->bytes, "3");
    EXPECT_EQ(h.newer(), nullptr);
    EXPECT_EQ(h.older()->bytes, "2") << "and at the newest";
    // The menu's choice continues the walk from there.
    EXPECT_EQ(h.recall(2)->bytes, "1");
    EXPECT_EQ(h.newer()->bytes, "2");
    EXPECT_EQ(h.recall(3), nullptr);
    // A send starts the walk afresh at the newest.
    h.record(text("4"));
    EXPECT_EQ(h.older()->bytes, "4");
}

TEST(SendHistory, AListFromAFileIsTakenAsTheRulesKeepIt) {
    SendHistory h;
    std::vector<SentMessage> file;
    for (int i = 0; i < 60; ++i) file.push_back(text(std::to_string(i % 55)));
    h.assign(file);
    ASSERT_EQ(h.messages().size(), 50u);
    EXPECT_EQ(h.messages()[0].bytes, "0");
    EXPECT_EQ(h.messages()[49].bytes, "49");
    h.clear();
    EXPECT_TRUE(h.messages().empty());
    EXPECT_EQ(h.older(), nullptr);
}

// What a row sends: exactly its bytes, or nothing.
struct RowCase {
    const char* name;
    QuickSendRow row;
    RowPayload::Refusal refusal;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& os, const RowCase& c) { return os << c.name; }

class QuickSendRowPayload : public ::testing::TestWithParam<RowCase> {};

TEST_P(QuickSendRowPayload, IsAllOrNothing) {
    const RowPayload p = rowPayload(GetParam().row, TextEncoding::Gbk);
    EXPECT_EQ(p.refusal, GetParam().refusal);
    EXPECT_EQ(p.bytes, GetParam().bytes);
}

QuickSendRow row(const char16_t* content, bool hexRow) {
    return {QStringLiteral("name"), QString::fromUtf16(content), hexRow};
}

INSTANTIATE_TEST_SUITE_P(Table, QuickSendRowPayload, ::testing::Values(
    RowCase{"HexModbusRead", row(u"01 03 00 00 00 01", true), RowPayload::Refusal::None,
            std::string("\x01\x03\x00\x00\x00\x01", 6)},
    RowCase{"HexRunTogetherLowerCase", row(u"0d0a", true), RowPayload::Refusal::None, "\r\n"},
    RowCase{"TextAsTheSendAreaSendsIt", row(u"AT中", false), RowPayload::Refusal::None, "AT\xD6\xD0"},
    RowCase{"TextWithARawByte", row(u"A\uF7FF", false), RowPayload::Refusal::None, "A\xFF"},
    RowCase{"HexWithAForeignCharacter", row(u"01 0G", true), RowPayload::Refusal::InvalidHex, ""},
    RowCase{"HexWithALoneDigit", row(u"01 03 0", true), RowPayload::Refusal::InvalidHex, ""},
    RowCase{"HexWithAChineseCharacter", row(u"01 中", true), RowPayload::Refusal::InvalidHex, ""},
    // Code page 936 has no form for the emoji and the Hangul syllable: the
    // row goes out whole or not at all, never with "?" in their place.
    RowCase{"TextCodePage936CannotCarry", row(u"A\U0001F600\u00E9\uD55C", false), RowPayload::Refusal::Uncarried, ""},
    RowCase{"EmptyText", row(u"", false), RowPayload::Refusal::Empty, ""},
    RowCase{"BlankHex", row(u"   ", true), RowPayload::Refusal::Empty, ""},
    // Hex digits in a text row are just text.
    RowCase{"HexDigitsInATextRow", row(u"01", false), RowPayload::Refusal::None, "01"}),
    [](const ::testing::TestParamInfo<RowCase>& r) { return std::string(r.param.name); });

TEST(QuickSendRowPayload, ATextRowGoesOutInTheEncodingChosenAndAHexRowAsItsBytes) {
    EXPECT_EQ(rowPayload(row(u"AT中", false), TextEncoding::Utf8).bytes, "AT\xE4\xB8\xAD");
    EXPECT_EQ(rowPayload(row(u"AT中", false), TextEncoding::Gbk).bytes, "AT\xD6\xD0");
    EXPECT_EQ(rowPayload(row(u"01 FF", true), TextEncoding::Utf8).bytes, "\x01\xFF");
    const QuickSendRow beyond936 = row(u"A\U0001F600\u00E9\uD55C", false);
    EXPECT_EQ(rowPayload(beyond936, TextEncoding::Utf8).bytes, "A\xF0\x9F\x98\x80\xC3\xA9\xED\x95\x9C");
    EXPECT_EQ(rowPayload(beyond936, TextEncoding::Gbk).uncarried, QString::fromUtf16(u"\U0001F600")) << "the first one named";
}

TEST(QuickSendRowPayload, MoreThanTheSendAreaHoldsIsRefusedWhole) {
    const QuickSendRow full{{}, QString(4096, QLatin1Char('x')), false};
    EXPECT_EQ(rowPayload(full, TextEncoding::Gbk).refusal, RowPayload::Refusal::None);
    // 2049 double-byte characters: 4098 bytes.
    const QuickSendRow over{{}, QString(2049, QChar(0x4E2D)), false};
    const RowPayload p = rowPayload(over, TextEncoding::Gbk);
    EXPECT_EQ(p.refusal, RowPayload::Refusal::TooLong);
    EXPECT_TRUE(p.bytes.empty());
}

// The two lists' files.
class SendListsTest : public ::testing::Test {
protected:
    QString folder() const { return scratch.filePath(QStringLiteral("quillon")); }
    QString file(const char* kind) const { return folder() + QLatin1Char('/') + kind + QStringLiteral(".json"); }
    QJsonArray itemsOf(const char* kind) const {
        QFile f(file(kind));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object().value("items").toArray();
    }
    void writeRaw(const char* kind, const QByteArray& bytes) {
        QDir().mkpath(folder());
        QFile f(file(kind));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir scratch;
};

TEST_F(SendListsTest, BytesAndTextsGoIntoTheFileAsTheyAreAndComeBackExactly) {
    // Every byte value, line breaks and raw bytes, code page 936 text, and
    // hex input's hex byte text; rows of text code page 936 cannot carry.
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::vector<QuickSendRow> rows = emptyQuickSendRows();
    {
        SendLists lists{Remembered(folder())};
        EXPECT_TRUE(lists.load().isEmpty());
        lists.history().record(text(all));
        lists.history().record(text("AT\r\n\xD6\xD0"));
        lists.history().record(hex("01 03 00 "));
        EXPECT_TRUE(lists.historyChanged().isEmpty());
        rows[0] = {QStringLiteral("读寄存器"), QStringLiteral("01 03 00 00 00 01"), true};
        rows[1] = {QStringLiteral("表情"), QString::fromUtf16(u"A\U0001F600\u00E9\uD55C"), false};
        rows[2] = {QStringLiteral("utf-8"), sendBytesToAreaText("\xE4\xB8\xAD\xFF", TextEncoding::Utf8), false};
        rows[19] = {QStringLiteral("raw"), cp936ToAreaText(std::string_view("A\xFF\r\n\x00", 5)), false};
        EXPECT_TRUE(lists.setQuickSend(rows).isEmpty());
    }
    // In the file: bytes as hex text, never decoded.
    const QJsonArray history = itemsOf("history");
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history[0].toObject().value("bytes").toString(), QStringLiteral("30 31 20 30 33 20 30 30 20"));
    EXPECT_TRUE(history[0].toObject().value("hex").toBool());
    EXPECT_EQ(history[1].toObject().value("bytes").toString(), QStringLiteral("41 54 0D 0A D6 D0"));
    const QJsonArray rowsInFile = itemsOf("quick-send");
    ASSERT_EQ(rowsInFile.size(), 20) << "every row, in its place";
    // A row as text, as typed.
    EXPECT_EQ(rowsInFile[0].toObject().value("text").toString(), QStringLiteral("01 03 00 00 00 01"));
    EXPECT_EQ(rowsInFile[1].toObject().value("text").toString(), QString::fromUtf16(u"A\U0001F600\u00E9\uD55C"));
    EXPECT_FALSE(rowsInFile[1].toObject().contains("bytes"));

    SendLists again{Remembered(folder())};
    EXPECT_TRUE(again.load().isEmpty());
    ASSERT_EQ(again.history().messages().size(), 3u);
    EXPECT_EQ(again.history().messages()[0], hex("01 03 00 "));
    EXPECT_EQ(again.history().messages()[1], text("AT\r\n\xD6\xD0"));
    EXPECT_EQ(again.history().messages()[2], text(all));
    EXPECT_EQ(again.quickSend()[0].name, QStringLiteral("读寄存器"));
    EXPECT_EQ(again.quickSend()[0].content, QStringLiteral("01 03 00 00 00 01"));
    EXPECT_TRUE(again.quickSend()[0].hex);
    EXPECT_EQ(areaTextToCp936(again.quickSend()[19].content), std::string("A\xFF\r\n\x00", 5));
    EXPECT_EQ(again.quickSend()[1].content, QString::fromUtf16(u"A\U0001F600\u00E9\uD55C"));
    EXPECT_EQ(rowPayload(again.quickSend()[1], TextEncoding::Utf8).bytes, "A\xF0\x9F\x98\x80\xC3\xA9\xED\x95\x9C");
    EXPECT_EQ(rowPayload(again.quickSend()[2], TextEncoding::Utf8).bytes, "\xE4\xB8\xAD\xFF");
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(again.quickSend()[i], rows[i]) << "row " << i;
}

TEST_F(SendListsTest, RowsKeptAsCodePage936BytesByEarlierVersionsAreStillRead) {
    writeRaw("quick-send", R"({"list":"quick-send","version":1,"items":[)"
                           R"({"name":"中","bytes":"D6 D0 CE C4 0D 0A FF","hex":false},)"
                           R"({"name":"","bytes":"30 31 20 30 33","hex":true}]})");
    SendLists lists{Remembered(folder())};
    EXPECT_TRUE(lists.load().isEmpty());
    EXPECT_EQ(lists.quickSend()[0].name, QString::fromUtf8("中"));
    EXPECT_EQ(areaTextToCp936(lists.quickSend()[0].content), "\xD6\xD0\xCE\xC4\r\n\xFF");
    EXPECT_EQ(lists.quickSend()[1].content, QStringLiteral("01 03"));
    EXPECT_TRUE(lists.quickSend()[1].hex);
    // Written again in the form of now.
    std::vector<QuickSendRow> rows = lists.quickSend();
    rows[2].content = QStringLiteral("x");
    EXPECT_TRUE(lists.setQuickSend(rows).isEmpty());
    EXPECT_EQ(itemsOf("quick-send")[0].toObject().value("text").toString(), QString::fromUtf8("中文\n") + QChar(0xF7FF));
}

TEST_F(SendListsTest, AnUnchangedQuickSendListIsNotWrittenAgain) {
    SendLists lists{Remembered(folder())};
    lists.load();
    EXPECT_TRUE(lists.setQuickSend(emptyQuickSendRows()).isEmpty());
    EXPECT_FALSE(QFile::exists(file("quick-send"))) << "nothing changed, nothing written";
    std::vector<QuickSendRow> rows = emptyQuickSendRows();
    rows[3].content = QStringLiteral("AT");
    lists.setQuickSend(rows);
    EXPECT_TRUE(QFile::exists(file("quick-send")));
}

struct DamagedList {
    const char* name;
    const char* kind;
    QByteArray content;
};

std::ostream& operator<<(std::ostream& os, const DamagedList& c) { return os << c.name; }

class SendListsDamaged : public SendListsTest, public ::testing::WithParamInterface<DamagedList> {};

TEST_P(SendListsDamaged, AFileWhoseItemsAreNotTheListIsSetAsideAndSaid) {
    writeRaw(GetParam().kind, GetParam().content);
    SendLists lists{Remembered(folder())};
    const QString said = lists.load();
    const QString name = QString::fromUtf8(GetParam().kind == std::string("history") ? "历史记录" : "快捷发送列表");
    EXPECT_TRUE(said.startsWith(name + QStringLiteral("文件无法识别，已另存为 ") + file(GetParam().kind)))
        << said.toStdString();
    EXPECT_FALSE(QFile::exists(file(GetParam().kind)));
    EXPECT_TRUE(lists.history().messages().empty());
    EXPECT_EQ(lists.quickSend(), emptyQuickSendRows());
}

INSTANTIATE_TEST_SUITE_P(Table, SendListsDamaged, ::testing::Values(
    DamagedList{"HistoryBytesNotHex", "history", R"({"list":"history","version":1,"items":[{"bytes":"4G","hex":false}]})"},
    DamagedList{"HistoryBytesHalfAByte", "history", R"({"list":"history","version":1,"items":[{"bytes":"41 4","hex":false}]})"},
    DamagedList{"HistoryWithoutMode", "history", R"({"list":"history","version":1,"items":[{"bytes":"41"}]})"},
    DamagedList{"HistoryItemNotAnObject", "history", R"({"list":"history","version":1,"items":["41"]})"},
    DamagedList{"RowWithoutName", "quick-send", R"({"list":"quick-send","version":1,"items":[{"bytes":"41","hex":false}]})"},
    DamagedList{"RowTextNotText", "quick-send", R"({"list":"quick-send","version":1,"items":[{"name":"","text":41,"hex":false}]})"},
    DamagedList{"RowWithoutContent", "quick-send", R"({"list":"quick-send","version":1,"items":[{"name":"","hex":false}]})"},
    DamagedList{"MoreRowsThanTheWindowHas", "quick-send",
                R"({"list":"quick-send","version":1,"items":[)"
                R"({"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},)"
                R"({"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},)"
                R"({"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},)"
                R"({"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},)"
                R"({"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},)"
                R"({"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},)"
                R"({"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false},{"name":"","bytes":"","hex":false}]})"},
    DamagedList{"NotJson", "quick-send", "{"}),
    [](const ::testing::TestParamInfo<DamagedList>& r) { return std::string(r.param.name); });

TEST_F(SendListsTest, FewerRowsThanTheWindowHasAreTheFirstRows) {
    writeRaw("quick-send", R"({"list":"quick-send","version":1,"items":[{"name":"a","bytes":"41 54","hex":false}]})");
    SendLists lists{Remembered(folder())};
    EXPECT_TRUE(lists.load().isEmpty());
    ASSERT_EQ(lists.quickSend().size(), 20u);
    EXPECT_EQ(lists.quickSend()[0].content, QStringLiteral("AT"));
    EXPECT_EQ(lists.quickSend()[1], QuickSendRow{});
}

TEST_F(SendListsTest, AListThatCannotBeWrittenIsSaidOnceAndKeptForTheSession) {
    // A file where the folder should be: refused for root as well.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SendLists lists{Remembered(folder())};
    EXPECT_TRUE(lists.load().isEmpty());
    lists.history().record(text("A"));
    const QString said = lists.historyChanged();
    EXPECT_TRUE(said.startsWith(QStringLiteral("历史记录无法保存到 ") + folder())) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("只保留到程序关闭")));
    lists.history().record(text("B"));
    EXPECT_TRUE(lists.historyChanged().isEmpty()) << "the same cause is said once";
    EXPECT_EQ(lists.history().messages().size(), 2u) << "kept for the session";
    // The other list says it for itself.
    std::vector<QuickSendRow> rows = emptyQuickSendRows();
    rows[0].content = QStringLiteral("x");
    EXPECT_TRUE(lists.setQuickSend(rows).startsWith(QStringLiteral("快捷发送列表无法保存到 ")));
    // Once it can be written again, a later failure is said anew.
    ASSERT_TRUE(QFile::remove(folder()));
    lists.history().record(text("C"));
    EXPECT_TRUE(lists.historyChanged().isEmpty());
    EXPECT_EQ(itemsOf("history").size(), 3);
}

TEST_F(SendListsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    // A folder where the file should be cannot be opened as one, whatever
    // the user's rights (root included).
    ASSERT_TRUE(QDir().mkpath(file("history")));
    SendLists lists{Remembered(folder())};
    const QString said = lists.load();
    EXPECT_TRUE(said.startsWith(QStringLiteral("历史记录文件读取失败（错误 "))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("历史记录从空开始，本次不保存"))) << said.toStdString();
    lists.history().record(text("B"));
    EXPECT_TRUE(lists.historyChanged().isEmpty()) << "not written, and nothing more to say";
    EXPECT_TRUE(QFileInfo(file("history")).isDir()) << "left as it was";
    // The other list is kept as usual.
    std::vector<QuickSendRow> rows = emptyQuickSendRows();
    rows[0].content = QStringLiteral("x");
    EXPECT_TRUE(lists.setQuickSend(rows).isEmpty());
    EXPECT_EQ(itemsOf("quick-send").size(), 20);
}

}  // namespace
}  // namespace quillon
