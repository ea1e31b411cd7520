#pragma once
// The network ports used before: their addresses in full form, newest first,
// at most kMax, kept across starts in the list "network-ports" of the
// configuration folder (Remembered.h). The port list shows them after the
// machine's own ports.
//
// Window thread only.
#include "Remembered.h"

#include <QString>
#include <QStringList>

namespace quillon {

class NetworkPortList {
public:
    static constexpr int kMax = 10;
    static constexpr const char* kListName = "network-ports";

    explicit NetworkPortList(const Remembered& store) : m_store(store) {}

    // Reads the kept list. An entry that is no address (a file edited by
    // hand) is left out; one in another form is kept in full form.
    RememberedRead load();
    const QStringList& addresses() const { return m_addresses; }
    // `address` (full form) moves to the top, added if new; the oldest past
    // kMax goes. Kept at once: 0, or the errno of the write.
    int use(const QString& address);
    // Takes `address` out of the list and keeps the rest.
    int forget(const QString& address);

private:
    int keep();

    const Remembered& m_store;
    QStringList m_addresses;
};

}  // namespace quillon
