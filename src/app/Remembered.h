#pragma once
// What the program remembers across starts: lists a user builds up (network
// addresses, the send history, the quick-send list). Nothing of the window's
// settings is kept: every start begins with the same defaults.
//
// One folder, $XDG_CONFIG_HOME/quillon/ (else ~/.config/quillon/), one file
// per list: a JSON object {"list": <kind>, "version": 1, "items": [...]}.
// Bytes go into the items as hex text, never as decoded text, so that they
// come back exactly.
//
// - A list is written whole to a temporary file in the same folder and
//   renamed over the old one (QSaveFile): a crash, a full disk or a second
//   instance writing at the same moment never leaves half a file; between
//   two instances the last writer wins, whole.
// - A file that cannot be taken as this list (damaged, another kind, a
//   version this program does not know) is set aside under a new name, so
//   nothing the user had is lost, and the list starts empty. The caller
//   says so on the status line.
// - A folder that cannot be made or written is not fatal: the list lives
//   for the session, and the caller says why it is not kept.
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
    QString setAsideAs;  // the file's new full path, for SetAside
    int error = 0;       // errno, for Unreadable (and a set-aside that failed)
};

class Remembered {
public:
    // `folder` for tests; the program uses defaultFolder().
    explicit Remembered(QString folder = defaultFolder());

    static QString defaultFolder();
    const QString& folder() const { return m_folder; }

    // The list `kind` from the file `kind`.json. `isList`, when given, says
    // whether the items are what this list holds; a file whose items are not
    // is set aside like any other file that is not the list.
    RememberedRead read(const QString& kind, const std::function<bool(const QJsonArray&)>& isList = {}) const;
    // Writes the list whole; 0, or the errno of the failure (the file on
    // disk is then what it was).
    int write(const QString& kind, const QJsonArray& items) const;

private:
    QString path(const QString& kind) const;

    QString m_folder;
};

}  // namespace quillon
