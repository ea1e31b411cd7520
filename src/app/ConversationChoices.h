#pragma once
// What the user chose for the conversation in the windows "帧设置..." and
// "自动应答...", as the windows hold it (texts as typed, normalised on OK),
// and the rules the workers take from it (link/Conversation.h), parsed once
// here. The reply rows are remembered across starts as "auto-reply.json"
// (Remembered.h): [{"on": true, "match": "01 03 ?? ??", "reply": "01 03 02
// 00 2A", "delay": 0}, ...], one item a row, bytes as hex text.
//
// Window thread only.
#include "Conversation.h"
#include "LineSettings.h"

#include <QJsonArray>
#include <QString>

#include <array>
#include <optional>

namespace quillon {

struct FrameChoices {
    QString silenceMs;  // 1401; empty: 3.5 character times, at least 2 ms
    QString endHex;     // 1402
    int check = -1;     // 1403's index less one: -1 for 无, else a ChecksumKind
    bool modbus = false;  // 1404
};

inline constexpr int kReplyRows = 16;

struct ReplyRow {
    bool enabled = false;
    QString match;
    QString reply;
    int delayMs = 0;
    bool operator==(const ReplyRow&) const = default;
};

struct ReplyChoices {
    bool enabled = false;  // 1300
    int check = -1;        // 1298's index less one
    std::array<ReplyRow, kReplyRows> rows;
};

// Which field of a row does not read, for the window to point at.
enum class ReplyField { None, Match, Reply };
struct ReplyProblem {
    int row = -1;
    ReplyField field = ReplyField::None;
};

// The first row whose match or reply is not hex bytes (a match may hold
// "??"); an empty field reads as nothing, and a row without a match never
// answers.
ReplyProblem findReplyProblem(const ReplyChoices& choices);
// The texts written the program's way: "01 03 ?? ??", capitals, one blank
// between bytes. Only for rows without a problem.
ReplyRow normalisedRow(const ReplyRow& row);

// The rules the workers follow; the silence from `line` when 1401 is empty.
ConversationRules conversationRules(const FrameChoices& frames, const ReplyChoices& replies, const LineSettings& line);
// The end bytes of 1402, or nothing when they are not hex bytes.
std::optional<std::string> frameEndBytes(const QString& text);

QJsonArray replyRowsToJson(const std::array<ReplyRow, kReplyRows>& rows);
// Whether `items` are reply rows (at most kReplyRows objects of the fields
// above with hex texts that read); fills `rows` when they are.
bool replyRowsFromJson(const QJsonArray& items, std::array<ReplyRow, kReplyRows>* rows);

}  // namespace quillon
