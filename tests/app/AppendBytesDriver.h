#pragma once
// Drives the append-bytes dialog from inside its modal run, opened the way
// the user opens it: by ticking 1033 of the main window.
#include "CAddBytes.h"
#include "CMaskedEdit.h"
#include "CQuillonDlg.h"
#include "TemplateComboBox.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace quillon::test {

// Ticks 1033 (clearing it first when it is ticked) and runs `steps` while
// the dialog is open. `steps` ends by closing the dialog; a dialog left open
// is closed here and the test fails. Returns whether the dialog opened.
inline bool whileAppendDialogOpen(CQuillonDlg& dlg, const std::function<void(CAddBytes&)>& steps) {
    auto* box = qobject_cast<QCheckBox*>(dlg.GetDlgItem(1033));
    if (box->isChecked()) QTest::mouseClick(box, Qt::LeftButton);
    bool opened = false;
    QTimer::singleShot(0, &dlg, [&] {
        CAddBytes& d = dlg.m_dlgAddBytes;
        opened = d.isVisible() && d.isModal();
        if (opened) steps(d);
        if (d.isVisible()) {
            ADD_FAILURE() << "the append-bytes dialog was left open";
            d.reject();
        }
    });
    QTest::mouseClick(box, Qt::LeftButton);
    // A window manager gives the focus back to the owner; the offscreen
    // platform has none.
    if (dlg.isVisible()) {
        dlg.activateWindow();
        EXPECT_TRUE(waitFor([&] { return dlg.isActiveWindow(); }));
    }
    return opened;
}

// The user picks an item of 1043.
inline void chooseAppendKind(CAddBytes& d, int index) {
    d.m_cbAppendType->setCurrentIndex(index);
    emit d.m_cbAppendType->activated(index);
}

// The user types `text` over the whole of 1016 (an empty text: deletes it).
inline void typeAppendDec(CAddBytes& d, const char* text) {
    d.m_editAppendDec->selectAll();
    if (*text)
        QTest::keyClicks(d.m_editAppendDec, QString::fromLatin1(text));
    else
        QTest::keyClick(d.m_editAppendDec, Qt::Key_Backspace);
}

inline void clickOk(CAddBytes& d) { QTest::mouseClick(d.GetDlgItem(1), Qt::LeftButton); }

}  // namespace quillon::test
