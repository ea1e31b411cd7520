#pragma once
// The main window, shown and active, with its port open on a pseudo-terminal
// whose other end the test plays as the device. The workers run for real, so
// everything they ask of the window needs the window thread: waits pump
// events (waitFor) rather than block.
#include "CHexEdit.h"
#include "CQuillonDlg.h"
#include "CRecvView.h"
#include "FakePortTree.h"
#include "RecordingPrompter.h"
#include "TemplateComboBox.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillon::test {

// Timer 1 is the window's own; tests count its ticks. The hot-plug watch's
// opening is shown, for tests that play its late reports.
class ObservedDlg : public CQuillonDlg {
public:
    using CQuillonDlg::CQuillonDlg;
    using CQuillonDlg::hotPlugWatch;
    using CQuillonDlg::m_hotPlugOpening;
    using CQuillonDlg::m_timerResend;
    using CQuillonDlg::OnTimer;
};

class OpenPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.addPty("ttyV0");
        openWindow();
    }

    void TearDown() override { closeWindow(); }

    // A window over the tree, its port (the first in the list) open: at the
    // start, and again after closeWindow() for what a restart keeps.
    void openWindow() {
        dlg = std::make_unique<ObservedDlg>(tree.roots());
        dlg->Create();
        // Before the port's own sentence takes the status line.
        statusAtStart = edit(1067)->text();
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        QTest::mouseClick(button(1000), Qt::LeftButton);
        ASSERT_TRUE(dlg->m_bPortOpen);
        sendButtonReturns = 0;
        button(1018)->installEventFilter(&m_sendButtonWatch);
    }
    void closeWindow() {
        if (!dlg) return;
        button(1018)->removeEventFilter(&m_sendButtonWatch);
        dlg.reset();
    }

    QWidget* item(int id) const { return dlg->GetDlgItem(id); }
    TemplateComboBox* combo(int id) const { return qobject_cast<TemplateComboBox*>(item(id)); }
    QCheckBox* check(int id) const { return qobject_cast<QCheckBox*>(item(id)); }
    QLineEdit* edit(int id) const { return qobject_cast<QLineEdit*>(item(id)); }
    QPushButton* button(int id) const { return qobject_cast<QPushButton*>(item(id)); }
    static QString str(const char* utf8) { return QString::fromUtf8(utf8); }

    QString recvArea() const { return dlg->m_editRecv->toPlainText(); }
    QString recvCount() const { return edit(1053)->text(); }
    QString sendCount() const { return edit(1050)->text(); }

    void deviceSends(const std::string& bytes) { ASSERT_TRUE(tree.writeToPeer("ttyV0", bytes)); }
    // Pumps until the device has received at least n bytes in all (`received`).
    bool deviceReceives(std::size_t n) {
        return waitFor([&] {
            received += tree.readFromPeer("ttyV0");
            return received.size() >= n;
        });
    }
    // Pumps until the send worker has finished its n-th one-shot message in
    // all: the send button, disabled while each is written, is back.
    bool sendDone(int n) {
        return waitFor([&] { return !dlg->m_bSendRequest && sendButtonReturns >= n && button(1018)->isEnabled(); });
    }
    void ctrlEnter(QWidget* on) { QTest::keyClick(on, Qt::Key_Return, Qt::ControlModifier); }

    RecordingPrompter prompter;
    FakePortTree tree;
    std::unique_ptr<ObservedDlg> dlg;
    std::string received;
    // The status line as the window started, before its port was opened.
    QString statusAtStart;
    // Times the send button has been enabled again since the port opened.
    int sendButtonReturns = 0;

private:
    class SendButtonWatch : public QObject {
    public:
        explicit SendButtonWatch(int& returns) : m_returns(returns) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::EnabledChange && static_cast<QWidget*>(watched)->isEnabled()) ++m_returns;
            return false;
        }

    private:
        int& m_returns;
    } m_sendButtonWatch{sendButtonReturns};
};

}  // namespace quillon::test
