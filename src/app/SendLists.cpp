#include "SendLists.h"

#include "AreaText.h"
#include "HexText.h"
#include "StatusTexts.h"

#include <QJsonObject>
#include <QStringList>

namespace quillon {
namespace {

// "41 54 0D 0A": the byte text without its last blank.
QString bytesToHex(const std::string& bytes) {
    std::string text = toHexText(bytes);
    if (!text.empty()) text.pop_back();
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool hexToBytes(const QJsonValue& value, std::string& bytes) {
    return value.isString() && readHexBytes(value.toString().toStdString(), bytes);
}

// Each item an object with a "hex" flag and bytes that read whole.
bool isHistory(const QJsonArray& items) {
    std::string bytes;
    for (const QJsonValue& item : items) {
        const QJsonObject o = item.toObject();
        if (!item.isObject() || !o.value("hex").isBool() || !hexToBytes(o.value("bytes"), bytes)) return false;
    }
    return true;
}

// A row's content: its text, or (as earlier versions kept it) its code page
// 936 bytes.
bool readRowContent(const QJsonObject& row, QString& content) {
    if (row.contains("text")) {
        content = row.value("text").toString();
        return row.value("text").isString();
    }
    std::string bytes;
    if (!hexToBytes(row.value("bytes"), bytes)) return false;
    content = cp936ToAreaText(bytes);
    return true;
}

bool isQuickSend(const QJsonArray& items) {
    if (items.size() > kQuickSendRows) return false;
    QString content;
    for (const QJsonValue& item : items) {
        const QJsonObject o = item.toObject();
        if (!item.isObject() || !o.value("name").isString() || !o.value("hex").isBool() || !readRowContent(o, content))
            return false;
    }
    return true;
}

}  // namespace

SendLists::SendLists(Remembered files)
    : m_rows(emptyQuickSendRows()),
      m_historyFile(files, QStringLiteral("history"), QStringLiteral("历史记录")),
      m_rowsFile(files, QStringLiteral("quick-send"), QStringLiteral("快捷发送列表")) {}

QString SendLists::load() {
    QStringList said;
    QJsonArray items;
    said << m_historyFile.load(items, isHistory);
    std::vector<SentMessage> messages;
    for (const QJsonValue& item : items) {
        SentMessage m;
        hexToBytes(item.toObject().value("bytes"), m.bytes);
        m.hex = item.toObject().value("hex").toBool();
        messages.push_back(std::move(m));
    }
    m_history.assign(std::move(messages));

    said << m_rowsFile.load(items, isQuickSend);
    m_rows = emptyQuickSendRows();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject o = items[i].toObject();
        QuickSendRow& row = m_rows[static_cast<std::size_t>(i)];
        row.name = o.value("name").toString();
        readRowContent(o, row.content);
        row.hex = o.value("hex").toBool();
    }
    return statusJoined(said);
}

QString SendLists::historyChanged() {
    QJsonArray items;
    for (const SentMessage& m : m_history.messages())
        items.append(QJsonObject{{"bytes", bytesToHex(m.bytes)}, {"hex", m.hex}});
    return m_historyFile.save(items);
}

QString SendLists::setQuickSend(std::vector<QuickSendRow> rows) {
    rows.resize(kQuickSendRows);
    if (rows == m_rows) return {};
    m_rows = std::move(rows);
    QJsonArray items;
    for (const QuickSendRow& row : m_rows)
        items.append(QJsonObject{{"name", row.name}, {"text", row.content}, {"hex", row.hex}});
    return m_rowsFile.save(items);
}

}  // namespace quillon
