#pragma once
// Points XDG_CONFIG_HOME at a folder of the test's own while it lives, so
// that the windows it creates keep their lists there (a window reads the
// variable when it is constructed). Destroy the windows first.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace quillon::test {

class ScratchConfig {
public:
    ScratchConfig() : m_previous(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    }
    ~ScratchConfig() { qputenv("XDG_CONFIG_HOME", m_previous); }
    ScratchConfig(const ScratchConfig&) = delete;
    ScratchConfig& operator=(const ScratchConfig&) = delete;

    QString folder() const { return m_dir.path() + QStringLiteral("/quillon"); }
    QString file(const char* kind) const { return folder() + QLatin1Char('/') + kind + QStringLiteral(".json"); }

    // The items of a list's file; empty when there is none.
    QJsonArray items(const char* kind) const {
        QFile f(file(kind));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object().value("items").toArray();
    }
    bool writeRaw(const char* kind, const QByteArray& bytes) const {
        QDir().mkpath(folder());
        QFile f(file(kind));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

}  // namespace quillon::test
