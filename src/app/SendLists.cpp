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

bool isQuickSend(const QJsonArray& items) {
    if (items.size() > kQuickSendRows) return false;
    std::string bytes;
    for (const QJsonValue& item : items) {
        const QJsonObject o = item.toObject();
        if (!item.isObject() || !o.value("name").isString() || !o.value("hex").isBool() ||
            !hexToBytes(o.value("bytes"), bytes))
            return false;
    }
    return true;
}

}  // namespace

SendLists::SendLists(Remembered files)
    : m_files(std::move(files)),
      m_rows(emptyQuickSendRows()),
      m_historyFile{QStringLiteral("history"), QStringLiteral("历史记录")},
      m_rowsFile{QStringLiteral("quick-send"), QStringLiteral("快捷发送列表")} {}

QString SendLists::load() {
    QStringList said;
    {
        const RememberedRead r = m_files.read(m_historyFile.kind, isHistory);
        std::vector<SentMessage> messages;
        for (const QJsonValue& item : r.items) {
            SentMessage m;
            hexToBytes(item.toObject().value("bytes"), m.bytes);
            m.hex = item.toObject().value("hex").toBool();
            messages.push_back(std::move(m));
        }
        m_history.assign(std::move(messages));
        if (const QString s = read(m_historyFile, r); !s.isEmpty()) said << s;
    }
    {
        const RememberedRead r = m_files.read(m_rowsFile.kind, isQuickSend);
        m_rows = emptyQuickSendRows();
        for (qsizetype i = 0; i < r.items.size(); ++i) {
            const QJsonObject o = r.items[i].toObject();
            std::string bytes;
            hexToBytes(o.value("bytes"), bytes);
            QuickSendRow& row = m_rows[static_cast<std::size_t>(i)];
            row.name = o.value("name").toString();
            row.content = cp936ToAreaText(bytes);
            row.hex = o.value("hex").toBool();
        }
        if (const QString s = read(m_rowsFile, r); !s.isEmpty()) said << s;
    }
    return said.join(QStringLiteral("；"));
}

QString SendLists::read(Kept& list, RememberedRead r) {
    switch (r.outcome) {
    case RememberedRead::Outcome::Read:
    case RememberedRead::Outcome::Missing: return {};
    case RememberedRead::Outcome::SetAside:
        if (r.setAsideAs.isEmpty()) {
            list.writable = false;
            return statusListNotMovedAside(list.name, r.error);
        }
        return statusListSetAside(list.name, r.setAsideAs);
    case RememberedRead::Outcome::Unreadable:
        // Not written over either: it may hold what the user had, readable
        // again once its permissions are put right.
        list.writable = false;
        return statusListUnreadable(list.name, r.error);
    }
    return {};
}

QString SendLists::historyChanged() {
    QJsonArray items;
    for (const SentMessage& m : m_history.messages())
        items.append(QJsonObject{{"bytes", bytesToHex(m.bytes)}, {"hex", m.hex}});
    return write(m_historyFile, items);
}

QString SendLists::setQuickSend(std::vector<QuickSendRow> rows) {
    rows.resize(kQuickSendRows);
    if (rows == m_rows) return {};
    m_rows = std::move(rows);
    QJsonArray items;
    for (const QuickSendRow& row : m_rows)
        items.append(QJsonObject{
            {"name", row.name}, {"bytes", bytesToHex(areaTextToCp936(row.content))}, {"hex", row.hex}});
    return write(m_rowsFile, items);
}

QString SendLists::write(Kept& list, const QJsonArray& items) {
    if (!list.writable) return {};
    const int error = m_files.write(list.kind, items);
    const bool said = error == list.lastError;
    list.lastError = error;
    if (error == 0 || said) return {};
    return statusListNotKept(list.name, m_files.folder(), error);
}

}  // namespace quillon
