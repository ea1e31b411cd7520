#pragma once
// The main window with its port open, a scratch folder for data sources and
// receive files, and the file dialogs and the desktop faked.
#include "OpenPortFixture.h"
#include "RecordingDesktop.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace quillon::test {

class FileTest : public OpenPortTest {
protected:
    void SetUp() override {
        OpenPortTest::SetUp();
        ASSERT_TRUE(scratch.isValid());
        caption = dlg->windowTitle();
    }

    QString path(const QString& name) const { return scratch.filePath(name); }
    static std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdString()); }

    static void writeFile(const QString& path, const std::string& bytes) {
        std::ofstream(fsPath(path), std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string fileText(const QString& path) {
        std::ifstream in(fsPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::int64_t lastWriteSeconds(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : -1;
    }
    // Moves the file's last-write time forward, as another program's save
    // some seconds later would.
    static void touchLater(const QString& path, int seconds = 10) {
        const auto p = fsPath(path);
        std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(seconds));
    }

    // Ticks a box whose click opens a file dialog, which answers `answer`
    // (empty: cancelled); clicking a ticked box clears it.
    void click(int id, const QString& answer = {}) {
        if (!check(id)->isChecked()) prompter.fileAnswers.push_back(answer);
        QTest::mouseClick(check(id), Qt::LeftButton);
    }
    void clickLink(int id) { emit qobject_cast<QLabel*>(item(id))->linkActivated(QStringLiteral("#")); }

    QString sendArea() const { return dlg->m_editSend->toPlainText(); }
    QString title() const { return dlg->windowTitle(); }
    QString marked() const { return caption + QStringLiteral(" *"); }

    QTemporaryDir scratch;
    RecordingDesktop desktop;
    QString caption;
};

}  // namespace quillon::test
