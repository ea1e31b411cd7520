#pragma once
// The two lists the sending builds up, kept across starts in the
// configuration folder (Remembered.h): the send history ("history.json") and
// the quick-send list ("quick-send.json").
//
//   history:    [{"bytes": "41 54", "hex": false}, ...]               newest first
//   quick-send: [{"name": "poll", "text": "01 03 00 00", "hex": true}, ...]   one per row
//
// A sent message is bytes: they are hex text in the file ("41 54 0D 0A"),
// never decoded text, so they come back exactly (a hex message's bytes are
// its hex text's characters, as the send area holds them). A quick-send row
// is text as typed, which goes out in the encoding chosen when it is sent:
// it is kept as text (UTF-8 in the file), so that a character code page 936
// has no form for comes back too. A row of the form earlier versions wrote,
// {"name", "bytes", "hex"} with the text's code page 936 bytes, is still read.
//
// A list is written whole each time it changes; what went wrong is said as
// RememberedList words it.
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

private:
    SendHistory m_history;
    std::vector<QuickSendRow> m_rows;
    RememberedList m_historyFile;
    RememberedList m_rowsFile;
};

}  // namespace quillon
