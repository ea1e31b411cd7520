#pragma once
// The network ports used before: their addresses in full form, newest first,
// at most kMax, kept across starts in the list "network-ports" of the
// configuration folder (Remembered.h), under the same rule as every kept
// list. The port list shows them after the machine's own ports.
//
//   [{"address": "rfc2217://192.168.1.10:7000"}, ...]
//
// Window thread only.
#include "Remembered.h"

#include <QString>
#include <QStringList>

namespace quillon {

class NetworkPortList {
public:
    static constexpr int kMax = 10;

    explicit NetworkPortList(const Remembered& store);

    // Reads the kept list; what the status line should say (RememberedList),
    // empty when it was read. A file with an entry that is no address (edited
    // by hand, damaged) is not the list: it is set aside whole, never
    // trimmed and written over. An address kept in another form (a bare
    // HOST:PORT) is taken in full form.
    QString load();
    const QStringList& addresses() const { return m_addresses; }
    // `address` (full form) moves to the top, added if new; the oldest past
    // kMax goes. Kept at once: what the status line should say, empty when
    // kept or when the cause was said before (RememberedList::save).
    QString use(const QString& address);
    // Takes `address` out of the list and keeps the rest, as use().
    QString forget(const QString& address);

private:
    QString keep();

    RememberedList m_file;
    QStringList m_addresses;
};

}  // namespace quillon
