#include "ConversationChoices.h"

#include "decode/FrameCutter.h"
#include "decode/ReplyRules.h"

#include <QJsonObject>

namespace quillon {
namespace {

std::optional<BytePattern> pattern(const QString& text) { return parseBytePattern(text.toStdString()); }

QString patternText(const BytePattern& p) {
    QString out;
    for (std::size_t i = 0; i < p.bytes.size(); ++i) {
        if (i) out += QLatin1Char(' ');
        out += p.any[i] ? QStringLiteral("??")
                        : QStringLiteral("%1").arg(static_cast<unsigned char>(p.bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

}  // namespace

ReplyProblem findReplyProblem(const ReplyChoices& choices) {
    for (int r = 0; r < kReplyRows; ++r) {
        const ReplyRow& row = choices.rows[std::size_t(r)];
        if (!pattern(row.match)) return {r, ReplyField::Match};
        if (!parseHexBytes(row.reply.toStdString())) return {r, ReplyField::Reply};
    }
    return {};
}

ReplyRow normalisedRow(const ReplyRow& row) {
    ReplyRow out = row;
    if (const auto match = pattern(row.match)) out.match = patternText(*match);
    if (const auto reply = pattern(row.reply)) out.reply = patternText(*reply);
    return out;
}

std::optional<std::string> frameEndBytes(const QString& text) { return parseHexBytes(text.toStdString()); }

ConversationRules conversationRules(const FrameChoices& frames, const ReplyChoices& replies, const LineSettings& line) {
    ConversationRules rules;
    bool typed = false;
    const int ms = frames.silenceMs.trimmed().toInt(&typed);
    rules.frames.silence = typed ? std::chrono::microseconds(std::int64_t(ms) * 1000)
                                 : defaultSilence(line.baudRate, bitsPerByte(line));
    rules.frames.endBytes = frameEndBytes(frames.endHex).value_or(std::string());
    rules.replyCheck = replies.check;
    for (const ReplyRow& row : replies.rows) {
        const auto match = pattern(row.match);
        const auto reply = parseHexBytes(row.reply.toStdString());
        if (!match || !reply) continue;
        rules.replies.push_back({row.enabled, *match, *reply, std::chrono::milliseconds(row.delayMs)});
    }
    return rules;
}

QJsonArray replyRowsToJson(const std::array<ReplyRow, kReplyRows>& rows) {
    QJsonArray items;
    for (const ReplyRow& row : rows)
        items.append(QJsonObject{{"on", row.enabled}, {"match", row.match}, {"reply", row.reply}, {"delay", row.delayMs}});
    return items;
}

bool replyRowsFromJson(const QJsonArray& items, std::array<ReplyRow, kReplyRows>* rows) {
    if (items.size() > kReplyRows) return false;
    std::array<ReplyRow, kReplyRows> read{};
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items[i].toObject();
        if (!items[i].isObject() || !item["on"].isBool() || !item["match"].isString() || !item["reply"].isString() ||
            !item["delay"].isDouble())
            return false;
        ReplyRow& row = read[std::size_t(i)];
        row = {item["on"].toBool(), item["match"].toString(), item["reply"].toString(), item["delay"].toInt()};
        if (!pattern(row.match) || !parseHexBytes(row.reply.toStdString()) || row.delayMs < 0) return false;
    }
    if (rows) *rows = read;
    return true;
}

}  // namespace quillon
