/*
 * Keeps the recently used network addresses in memory and mirrors them in a stored JSON array.
 * load() replaces the memory list with what was stored; use() and forget() change the memory list
 * first and then write all of it through keep(). isNetworkPortList decides whether stored items
 * can be taken at all.
 */
#include "NetworkPortList.h"

#include "NetworkAddress.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace quillon {
namespace {

std::optional<NetworkAddress> addressOf(const QJsonValue& item) {
    const QJsonValue text = item.toObject().value("address");
    if (!item.isObject() || !text.isString()) return std::nullopt;
    return parseNetworkAddress(text.toString().toStdString());
}

bool isNetworkPortList(const QJsonArray& items) {
    if (items.size() > NetworkPortList::kMax) return false;
    for (const QJsonValue& item : items)
        if (!addressOf(item)) return false;
    return true;
}

}  // namespace

NetworkPortList::NetworkPortList(const Remembered& store)
    : m_file(store, QStringLiteral("network-ports"), QStringLiteral("网络端口列表")) {}

QString NetworkPortList::load() {
    QJsonArray items;
    const QString said = m_file.load(items, isNetworkPortList);
    m_addresses.clear();
    for (const QJsonValue& item : items) {
        // The dereference needs each item to have passed isNetworkPortList, which m_file.load is
        // given for that purpose.
        const QString full = QString::fromStdString(addressOf(item)->text());
        // Two stored spellings can give the same full form; the first, newer one stays.
        if (!m_addresses.contains(full)) m_addresses.append(full);
    }
    return said;
}

QString NetworkPortList::use(const QString& address) {
    // Removing before prepending keeps the address unique, so using one again in a full list of 10
    // pushes no other out.
    m_addresses.removeAll(address);
    m_addresses.prepend(address);
    while (m_addresses.size() > kMax) m_addresses.removeLast();
    return keep();
}

QString NetworkPortList::forget(const QString& address) {
    m_addresses.removeAll(address);
    return keep();
}

QString NetworkPortList::keep() {
    QJsonArray items;
    for (const QString& a : m_addresses) items.append(QJsonObject{{"address", a}});
    return m_file.save(items);
}

}  // namespace quillon
