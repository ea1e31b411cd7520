#include "BenchRig.h"

#include "Resource.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace quillon::bench {

PtyPort::PtyPort() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    m_root = pattern;
    std::filesystem::create_directories(m_root / "sys" / "class" / "tty");
    std::filesystem::create_directories(m_root / "dev");
    std::filesystem::create_directories(m_root / "lock");
    std::filesystem::create_symlink(::ptsname(m_master), m_root / "dev" / "ttyBench");
}

PtyPort::~PtyPort() {
    if (m_master >= 0) ::close(m_master);
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

void PtyPort::hangUp() {
    ::close(m_master);
    m_master = -1;
}

PortRoots PtyPort::roots() const {
    return {(m_root / "sys").string(), (m_root / "dev").string(), (m_root / "lock").string(),
            (m_root / "config").string()};
}

Prompter::Answer PrintingPrompter::message(QWidget*, const QString& text, const QString& title, Buttons) {
    ++count;
    std::printf("message box \"%s\" (%s)\n", qPrintable(text), qPrintable(title));
    return AnswerOk;
}

HeldWriter::HeldWriter(const std::function<void(int goFd)>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(pipeFds[1]);
        body(pipeFds[0]);
        ::_exit(0);
    }
    ::close(pipeFds[0]);
    m_go = pipeFds[1];
}

HeldWriter::~HeldWriter() {
    if (m_go >= 0) ::close(m_go);
}

bool HeldWriter::go() {
    return m_go >= 0 && ::write(m_go, "g", 1) == 1;
}

void waitToGo(int goFd) {
    char go = 0;
    if (::read(goFd, &go, 1) != 1) ::_exit(1);
}

void writeAllOrExit(int master, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = ::write(master, bytes.data() + done, bytes.size() - done);
        if (r > 0) done += static_cast<std::size_t>(r);
        else if (!(r < 0 && errno == EINTR)) ::_exit(2);
    }
}

std::string chooseReceiveFile(CQuillonDlg& dlg, PrintingPrompter& prompter, const std::string& stem) {
    const std::string path =
        (std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()))).string();
    auto* box = qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_CHK_RECV_FILE));
    prompter.savePath = QString::fromStdString(path);
    box->click();
    if (!box->isChecked() || !dlg.m_fileRecv.isOpen()) return {};
    return path;
}

std::unique_ptr<CQuillonDlg> openMainWindow(const PtyPort& port) {
    auto dlg = std::make_unique<CQuillonDlg>(port.roots());
    dlg->Create();
    dlg->resize(900, 700);
    dlg->show();
    pump(200);
    qobject_cast<QPushButton*>(dlg->GetDlgItem(IDC_BTN_OPEN))->click();
    if (!dlg->m_bPortOpen) return nullptr;
    pump(50);
    return dlg;
}

void pump(int ms) {
    // An event loop that sleeps while there is nothing to do, as the
    // program's own does.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace quillon::bench
