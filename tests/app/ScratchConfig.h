#pragma once
// The files of the lists a window keeps, in the folder its roots name
// (FakePortTree: a folder of the test's own), read and written as the test
// needs them.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

namespace quillon::test {

class ScratchConfig {
public:
    explicit ScratchConfig(const std::string& folder) : m_folder(QString::fromStdString(folder)) {}

    QString folder() const { return m_folder; }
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
    QString m_folder;
};

}  // namespace quillon::test
