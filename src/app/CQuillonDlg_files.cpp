// The data source (check box 1058) and the receive file (check box 1059), the
// links below them, and the window title that tells whether the send area
// still holds what was loaded.
#include "CQuillonDlg.h"

#include "AreaText.h"
#include "CHexEdit.h"
#include "DataSourceFile.h"
#include "Desktop.h"
#include "DialogTemplate.h"
#include "Prompter.h"
#include "Resource.h"
#include "WindowTexts.h"

#include <QCheckBox>
#include <QFile>

namespace quillon {
namespace {

const QString kCannotOpen = QStringLiteral("你所选择的文件无法打开");
const QString kLargeFile =
    QStringLiteral("你要打开的文件的数据量较大,发送区最多发送4K字节,超过部分将不会发送");
// Ends with a full-width comma, as the question always has.
const QString kFileChanged =
    QStringLiteral("您打开的文件可能已经被其它软件修改，重新载入文件按确定，发送修改内容按取消，");
const QString kTitleWarning = QStringLiteral("警告");
const QString kTitleNotice = QStringLiteral("提示");

QString caption() {
    return QString::fromUtf8(dialogTemplate102().caption);
}

// The path as the file system names it. A QString has no length limit, so
// any path the system takes works, also one beyond 1000 characters.
std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

void CQuillonDlg::OnBnClickedSendFile() {
    if (!m_chkSendFile->isChecked()) {
        m_strSendFile.clear();
        setWindowTitle(caption());
        return;
    }
    const Prompter::FileRequest request{
        QStringLiteral("选择要发送的文件"),
        {{QStringLiteral("Text Files(*.txt)"), QStringLiteral("*.txt")},
         {QStringLiteral("所有文件(*.*)"), QStringLiteral("*")}},
        m_strSendFile,
        {},
    };
    const QString path = Prompter::instance().openFileName(this, request);
    if (path.isEmpty()) {
        m_chkSendFile->setChecked(false);
        return;
    }
    m_strSendFile = path;
    m_chkSendFile->setChecked(true);
    DataSourceFile file(localPath(m_strSendFile));
    if (!LoadSendFile(file)) {
        // The path stays, for the name field of the next dialog.
        Prompter::instance().message(this, kCannotOpen, kTitleError, Prompter::Ok);
        m_chkSendFile->setChecked(false);
        return;
    }
    setWindowTitle(caption());
}

bool CQuillonDlg::RefreshSendFile() {
    DataSourceFile file(localPath(m_strSendFile));
    bool readable = file.error() == 0;
    // Seconds, as the time was taken at the load: an equal time is no
    // change. On Cancel the time stays, so the next send asks again. A
    // reload leaves the title as it is.
    if (readable && file.lastWrite() > m_timeSendFile &&
        Prompter::instance().message(this, kFileChanged, kTitleNotice, Prompter::OkCancel) == Prompter::AnswerOk)
        readable = LoadSendFile(file);
    if (!readable) {
        // Cleared without the box's own handler: the path and the title stay.
        Prompter::instance().message(this, kCannotOpen, kTitleError, Prompter::Ok);
        m_chkSendFile->setChecked(false);
    }
    return readable;
}

bool CQuillonDlg::LoadSendFile(DataSourceFile& file) {
    if (file.error() != 0) return false;
    // The warning comes before the read, so what is loaded, and the time
    // recorded with it, is the file as it is after the user's answer. A file
    // without a size (a FIFO) tells that it is longer only by the read.
    const bool warned = file.sizeAboveMax();
    if (warned) Prompter::instance().message(this, kLargeFile, kTitleWarning, Prompter::Ok);
    DataSourceFile::Content content;
    if (file.read(content) != 0) return false;
    if (content.cut && !warned) Prompter::instance().message(this, kLargeFile, kTitleWarning, Prompter::Ok);
    // The bytes as they are: the area's text goes out as exactly these bytes,
    // lone CR and LF and bytes the encoding has no character for included.
    const QString text = sendBytesToAreaText(content.text, m_editSend->encoding());
    // The text first and the flag last, the order in which the send worker
    // expects a change of the payload (WindowRequests::takePayload).
    m_editSend->ReplaceText(text);
    m_timeSendFile = file.lastWrite();
    // Text input, without converting the text just loaded.
    checkBox(IDC_CHK_HEX_SEND)->setChecked(false);
    m_bHexSend = false;
    m_editSend->SetHexMode(false);
    return true;
}

void CQuillonDlg::OnEnChangeSend() {
    if (m_chkSendFile->isChecked()) setWindowTitle(caption() + QStringLiteral(" *"));
}

void CQuillonDlg::OnBnClickedRecvFile() {
    if (!m_chkRecvFile->isChecked()) {
        // Waits for a worker's copy of a text already shown; no write comes
        // after. A write-back that fails at the close is a lost write too,
        // and reported unless the file already reported its failure.
        const bool reported = m_fileRecv.error() != 0;
        if (const int error = m_fileRecv.close(); error != 0 && !reported) ReportRecvFileError(error);
        return;
    }
    const Prompter::FileRequest request{
        QStringLiteral("选择要保存接收的文件"),
        {{QStringLiteral("Text Files(*.txt)"), QStringLiteral("*.txt")}},
        m_strRecvFile.isEmpty() ? QStringLiteral("Serialdata") : m_strRecvFile,
        QStringLiteral("txt"),
    };
    const QString path = Prompter::instance().saveFileName(this, request);
    if (path.isEmpty()) {
        m_chkRecvFile->setChecked(false);
        return;
    }
    m_strRecvFile = path;
    m_chkRecvFile->setChecked(true);
    // Created or emptied; other programs may read it meanwhile.
    if (m_fileRecv.open(localPath(m_strRecvFile)) != 0) {
        Prompter::instance().message(this, kCannotOpen, kTitleError, Prompter::Ok);
        m_chkRecvFile->setChecked(false);
    }
}

// The links act only while the box above them is ticked.
void CQuillonDlg::OnNMClickOpenSendFile() {
    if (m_chkSendFile->isChecked()) Desktop::instance().openFile(m_strSendFile);
}

void CQuillonDlg::OnNMClickOpenSendFolder() {
    if (m_chkSendFile->isChecked()) Desktop::instance().showInFolder(m_strSendFile);
}

void CQuillonDlg::OnNMClickOpenRecvFile() {
    if (m_chkRecvFile->isChecked()) Desktop::instance().openFile(m_strRecvFile);
}

void CQuillonDlg::OnNMClickOpenRecvFolder() {
    if (m_chkRecvFile->isChecked()) Desktop::instance().showInFolder(m_strRecvFile);
}

}  // namespace quillon
