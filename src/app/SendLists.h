#pragma once
// The two lists the sending builds up, kept across starts in the
// configuration folder (Remembered.h): the send history ("history.json") and
// the quick-send list ("quick-send.json"). Each item's bytes are hex text in
// the file ("41 54 0D 0A"), never decoded text, so they come back exactly.
//
//   history:    [{"bytes": "41 54", "hex": false}, ...]               newest first
//   quick-send: [{"name": "poll", "bytes": "30 31 20 30 33", "hex": true}, ...]   one per row
//
// (A hex row's or hex message's bytes are its hex text's characters, as the
// send area holds them.) A list is written whole each time it changes. What
// went wrong is returned as a sentence for the status line, each cause once:
// a file set aside or unreadable at the start, a list that cannot be
// written (kept for the session only, said again only when the cause
// changes). A list whose unreadable file could not even be moved aside is
// not written this session, so that the file stays as it was.
//
// Window thread only.
#include "QuickSend.h"
#include "Remembered.h"
#include "SendHistory.h"

#include <QString>
#include <vector>

namespace quillon {

class SendLists {
public:
    explicit SendLists(Remembered files = Remembered());

    // Reads both lists; what the status line should say, empty when both
    // were read (or had no file yet).
    QString load();

    SendHistory& history() { return m_history; }
    // Always kQuickSendRows rows.
    const std::vector<QuickSendRow>& quickSend() const { return m_rows; }

    // Writes the history after a change. Returns the sentence to show, empty
    // when written or when its cause was said already.
    QString historyChanged();
    // Takes the rows as edited and writes them when they differ from the
    // list's; as historyChanged().
    QString setQuickSend(std::vector<QuickSendRow> rows);

    const Remembered& files() const { return m_files; }

private:
    struct Kept {
        QString kind;
        QString name;           // in sentences
        bool writable = true;   // false: its file could not be moved aside
        int lastError = 0;      // of the last write, said once
    };
    QString read(Kept& list, RememberedRead read);
    QString write(Kept& list, const QJsonArray& items);

    Remembered m_files;
    SendHistory m_history;
    std::vector<QuickSendRow> m_rows;
    Kept m_historyFile;
    Kept m_rowsFile;
};

}  // namespace quillon
