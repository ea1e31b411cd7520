#include "Remembered.h"

#include "StatusTexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

constexpr int kVersion = 1;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

int openRetrying(const QByteArray& path, int flags, mode_t mode = 0) {
    int fd;
    while ((fd = ::open(path.constData(), flags | O_CLOEXEC, mode)) < 0 && errno == EINTR) {
    }
    return fd;
}

// Closes `fd`; 0, or the errno of a close that reports a failure of the data
// (Linux lets go of the descriptor even on EINTR, which is no such failure).
int closeFd(int fd) {
    if (::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}

// The whole file; 0, or the errno of the read.
int readAll(int fd, QByteArray& bytes) {
    char buffer[16384];
    for (;;) {
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) return 0;
        bytes.append(buffer, static_cast<qsizetype>(r));
    }
}

int writeAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t r = ::write(fd, at, static_cast<std::size_t>(left));
        if (r < 0 && errno == EINTR) continue;
        // No file answers a non-empty write with 0; should one, it is a
        // failure rather than a loop for ever.
        if (r <= 0) return r < 0 ? errno : EIO;
        at += r;
        left -= r;
    }
    return 0;
}

// The folder and every folder above it that is missing, as `mkdir -p`.
// A name on the way that is no folder is left for the next call to report
// (ENOTDIR, ELOOP), with the cause the system gives.
int makeFolders(const QByteArray& folder) {
    for (qsizetype end = folder.indexOf('/', 1); ; end = folder.indexOf('/', end + 1)) {
        const QByteArray prefix = end < 0 ? folder : folder.left(end);
        if (!prefix.isEmpty() && ::mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST) return errno;
        if (end < 0) return 0;
    }
}

}  // namespace

Remembered::Remembered(QString folder) : m_folder(std::move(folder)) {}

QString Remembered::defaultFolder() {
    // The XDG rule itself: an empty or relative $XDG_CONFIG_HOME is ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/quillon");
}

QString Remembered::path(const QString& kind) const {
    return m_folder + QLatin1Char('/') + kind + QStringLiteral(".json");
}

RememberedRead Remembered::read(const QString& kind, const RememberedItemsCheck& isList) const {
    RememberedRead result;
    const int fd = openRetrying(native(path(kind)), O_RDONLY | O_NOCTTY);
    // A folder on the way that is missing, or a file that is no folder where
    // one should be: there is no list yet (writing says why it cannot be kept).
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return result;
    QByteArray bytes;
    result.error = fd < 0 ? errno : readAll(fd, bytes);
    if (fd >= 0) ::close(fd);
    if (result.error != 0) {
        result.outcome = RememberedRead::Outcome::Unreadable;
        return result;
    }

    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    const QJsonObject object = document.object();
    if (parse.error == QJsonParseError::NoError && document.isObject() && object.value("list").toString() == kind &&
        object.value("version").toInt() == kVersion && object.value("items").isArray() &&
        (!isList || isList(object.value("items").toArray()))) {
        result.outcome = RememberedRead::Outcome::Read;
        result.items = object.value("items").toArray();
        return result;
    }

    // Not this list as this program writes it: kept under a name of its
    // own, so that a newer version's file or a damaged one is never lost.
    result.outcome = RememberedRead::Outcome::SetAside;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path(kind) + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path(kind) + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    if (::rename(native(path(kind)).constData(), native(aside).constData()) == 0) result.setAsideAs = aside;
    else result.error = errno;
    return result;
}

int Remembered::write(const QString& kind, const QJsonArray& items) const {
    if (const int error = makeFolders(native(m_folder))) return error;
    QJsonObject object;
    object.insert("list", kind);
    object.insert("version", kVersion);
    object.insert("items", items);
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);

    // A name of this process's own beside the file: two instances, or two
    // threads of one, never share a temporary file.
    static std::atomic<unsigned> serial{0};
    const QByteArray target = native(path(kind));
    QByteArray temporary;
    int fd = -1;
    do {
        temporary = target + ".tmp-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(++serial);
        fd = openRetrying(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0) return errno;

    // The file keeps the permissions its user gave it.
    struct stat old {};
    int error = 0;
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (error == 0) error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (const int closed = closeFd(fd); error == 0) error = closed;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.constData());
    return error;
}

RememberedList::RememberedList(Remembered store, QString kind, QString name)
    : m_store(std::move(store)), m_kind(std::move(kind)), m_name(std::move(name)) {}

QString RememberedList::load(QJsonArray& items, const RememberedItemsCheck& isList) {
    const RememberedRead read = m_store.read(m_kind, isList);
    items = read.items;
    switch (read.outcome) {
    case RememberedRead::Outcome::Read:
    case RememberedRead::Outcome::Missing: return {};
    case RememberedRead::Outcome::SetAside:
        if (read.setAsideAs.isEmpty()) {
            m_writable = false;
            return statusListNotMovedAside(m_name, read.error);
        }
        return statusListSetAside(m_name, read.setAsideAs);
    case RememberedRead::Outcome::Unreadable:
        // Not written over either: it may hold what the user had, readable
        // again once its permissions are put right.
        m_writable = false;
        return statusListUnreadable(m_name, read.error);
    }
    return {};
}

QString RememberedList::save(const QJsonArray& items) {
    if (!m_writable) return {};
    const int error = m_store.write(m_kind, items);
    const bool said = error == m_lastError;
    m_lastError = error;
    if (error == 0 || said) return {};
    return statusListNotKept(m_name, m_store.folder(), error);
}

}  // namespace quillon
