#include "Remembered.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>

namespace quillon {
namespace {

constexpr int kVersion = 1;

// QFile reports no errno; what it says maps onto the usual ones well enough
// for the status line's code.
int errnoOf(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::NoError: return 0;
    case QFileDevice::PermissionsError: return EACCES;
    case QFileDevice::ResourceError: return ENOSPC;
    case QFileDevice::OpenError: return EACCES;
    default: return EIO;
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

RememberedRead Remembered::read(const QString& kind, const std::function<bool(const QJsonArray&)>& isList) const {
    RememberedRead result;
    QFile file(path(kind));
    if (!file.exists()) return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.outcome = RememberedRead::Outcome::Unreadable;
        result.error = errnoOf(file.error());
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.outcome = RememberedRead::Outcome::Unreadable;
        result.error = errnoOf(file.error());
        return result;
    }
    file.close();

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
    if (QFile::rename(path(kind), aside)) result.setAsideAs = aside;
    else result.error = EIO;
    return result;
}

int Remembered::write(const QString& kind, const QJsonArray& items) const {
    if (!QDir().mkpath(m_folder)) {
        // mkpath says no more; the usual causes are these two.
        return QFileInfo(m_folder).exists() ? ENOTDIR : EACCES;
    }
    QJsonObject object;
    object.insert("list", kind);
    object.insert("version", kVersion);
    object.insert("items", items);
    QSaveFile file(path(kind));
    if (!file.open(QIODevice::WriteOnly)) return errnoOf(file.error());
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    if (!file.commit()) return errnoOf(file.error());
    return 0;
}

}  // namespace quillon
