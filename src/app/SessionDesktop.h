#pragma once
// The desktop of the user's session. A file opens through QDesktopServices,
// which hands its file: URL to the desktop's opener (xdg-open) as one
// argument. Its folder opens in the file manager with the file selected
// through the freedesktop call org.freedesktop.FileManager1.ShowItems on the
// session bus; when no file manager answers (no session bus, no such
// service, an error), the folder itself is opened like a file instead.
#include "Desktop.h"

#include <QDBusConnection>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillon {

class SessionDesktop final : public Desktop {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    // The session bus, connected at the first showInFolder(), and
    // QDesktopServices::openUrl.
    SessionDesktop();
    // Another bus and opener, for tests.
    SessionDesktop(const QDBusConnection& bus, UrlOpener open);

    void openFile(const QString& path) override;
    // Returns at once; the fallback, when needed, follows the bus's answer
    // on the window thread.
    void showInFolder(const QString& path) override;

    // The file: URL of a local path, every character the URL syntax reserves
    // escaped, so it reads back as the same path whatever the name holds.
    static QUrl fileUrl(const QString& path);

private:
    std::optional<QDBusConnection> m_bus;
    UrlOpener m_open;
};

}  // namespace quillon
