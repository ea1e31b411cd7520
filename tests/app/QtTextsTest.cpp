// Qt's own texts read Chinese in the application as the program sets it up
// (AppTestMain constructs it), whatever the locale it runs in.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace quillon {
namespace {

bool hasChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

TEST(QtTexts, MessageBoxButtonsReadChinese) {
    QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("串口打开错误:2"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().toStdString(), "确定");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "取消");
    // "是(&Y)": the key that presses it stays the one it had.
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")))
        << box.button(QMessageBox::No)->text().toStdString();
}

TEST(QtTexts, FileDialogLabelsReadChinese) {
    for (const auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        QFileDialog dialog(nullptr, QStringLiteral("打开"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        for (const auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                                 QFileDialog::Accept, QFileDialog::Reject}) {
            const QString text = dialog.labelText(label);
            EXPECT_TRUE(hasChinese(text)) << "mode " << mode << " label " << label << ": " << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace quillon
