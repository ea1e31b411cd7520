#include "NetworkPortList.h"

#include "NetworkAddress.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quillon {

RememberedRead NetworkPortList::load() {
    RememberedRead read = m_store.read(QString::fromLatin1(kListName));
    m_addresses.clear();
    for (const QJsonValue& item : read.items) {
        const auto address = parseNetworkAddress(item.toObject().value("address").toString().toStdString());
        if (!address) continue;
        const QString full = QString::fromStdString(address->text());
        if (!m_addresses.contains(full) && m_addresses.size() < kMax) m_addresses.append(full);
    }
    return read;
}

int NetworkPortList::use(const QString& address) {
    m_addresses.removeAll(address);
    m_addresses.prepend(address);
    while (m_addresses.size() > kMax) m_addresses.removeLast();
    return keep();
}

int NetworkPortList::forget(const QString& address) {
    m_addresses.removeAll(address);
    return keep();
}

int NetworkPortList::keep() {
    QJsonArray items;
    for (const QString& a : m_addresses) items.append(QJsonObject{{"address", a}});
    return m_store.write(QString::fromLatin1(kListName), items);
}

}  // namespace quillon
