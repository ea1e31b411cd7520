#pragma once
// What the program remembers across starts: lists a user builds up (network
// addresses, the send history, the quick-send list). Nothing of the window's
// settings is kept: every start begins with the same defaults.
//
// One folder, $XDG_CONFIG_HOME/quillon/ (else ~/.config/quillon/), one file
// per list: a JSON object {"list": <kind>, "version": 1, "items": [...]}.
// Bytes go into the items as hex text, never as decoded text, and texts as
// JSON strings (UTF-8), so that both come back exactly.
//
// - A list is written whole to a temporary file in the same folder, flushed
//   to the disk and renamed over the old one: a crash, a full disk or a
//   second instance writing at the same moment never leaves half a file;
//   between two instances the last writer wins, whole.
// - A file that cannot be taken as this list (damaged, another kind, a
//   version this program does not know, items that are not what the list
//   holds) is set aside under a new name, so nothing the user had is lost,
//   and the list starts empty.
// - A folder that cannot be made or written is not fatal: the list lives
//   for the session.
// - Every failure carries the errno of the call that failed (the files are
//   handled with the system's own calls for that: Qt's file classes keep
//   only a text), so the status line names the real cause.
//
// RememberedList holds the rule for one list and words what happened, so
// every list says the same things the same way.
//
// Window thread only.
#include <QJsonArray>
#include <QString>
#include <functional>

namespace quillon {

struct RememberedRead {
    enum class Outcome {
        Read,        // `items` holds the list
        Missing,     // no file yet: an empty list
        SetAside,    // not this list: kept as `setAsideAs`, the list starts empty
        Unreadable,  // could not be opened or read (`error`): the list starts empty
    };
    Outcome outcome = Outcome::Missing;
    QJsonArray items;
    QString setAsideAs;  // the file's new full path, for SetAside; empty when the move failed (`error`)
    int error = 0;       // errno, for Unreadable and a set-aside that failed
};

// Whether a file's items are what the list holds.
using RememberedItemsCheck = std::function<bool(const QJsonArray&)>;

class Remembered {
public:
    // `folder` for tests; the program uses defaultFolder().
    explicit Remembered(QString folder = defaultFolder());

    static QString defaultFolder();
    const QString& folder() const { return m_folder; }

    // The list `kind` from the file `kind`.json. `isList`, when given, says
    // whether the items are what this list holds; a file whose items are not
    // is set aside like any other file that is not the list.
    RememberedRead read(const QString& kind, const RememberedItemsCheck& isList = {}) const;
    // Writes the list whole; 0, or the errno of the failure (the file on
    // disk is then what it was, and no temporary file is left).
    int write(const QString& kind, const QJsonArray& items) const;

private:
    QString path(const QString& kind) const;

    QString m_folder;
};

// One list's file and what has been said about it.
class RememberedList {
public:
    // `kind` names the file; `name` is the list in the status line's
    // sentences ("历史记录").
    RememberedList(Remembered store, QString kind, QString name);

    // Reads the list into `items` (empty unless the file is the list).
    // Returns what the status line should say: empty when the list was read
    // or had no file yet. A file that could not be read, or not moved aside,
    // is not written over this session: it may hold what the user had.
    QString load(QJsonArray& items, const RememberedItemsCheck& isList = {});
    // Writes the list whole. Returns the sentence to show, empty when
    // written, when the file is not to be written over, or when the same
    // cause was said by the write before; the list then lasts the session.
    QString save(const QJsonArray& items);

    const Remembered& store() const { return m_store; }

private:
    Remembered m_store;
    QString m_kind;
    QString m_name;
    bool m_writable = true;
    int m_lastError = 0;
};

}  // namespace quillon
