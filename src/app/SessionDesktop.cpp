#include "SessionDesktop.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace quillon {

SessionDesktop::SessionDesktop() : m_open(&QDesktopServices::openUrl) {}

SessionDesktop::SessionDesktop(const QDBusConnection& bus, UrlOpener open) : m_bus(bus), m_open(std::move(open)) {}

QUrl SessionDesktop::fileUrl(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

void SessionDesktop::openFile(const QString& path) {
    m_open(fileUrl(path));
}

void SessionDesktop::showInFolder(const QString& path) {
    const QUrl folder = fileUrl(QFileInfo(path).absolutePath());
    if (!m_bus) m_bus = QDBusConnection::sessionBus();
    if (!m_bus->isConnected()) {
        m_open(folder);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The URIs to show, and the startup notification id (none).
    call << QStringList{fileUrl(path).toString(QUrl::FullyEncoded)} << QString();
    // Asynchronous: a file manager that the bus first has to start may take
    // a while, and the window stays responsive meanwhile.
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [open = m_open, folder](QDBusPendingCallWatcher* answered) {
                         if (answered->isError()) open(folder);
                         answered->deleteLater();
                     });
}

}  // namespace quillon
