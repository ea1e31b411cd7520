#pragma once
// Shared set-up of the main window tests: a recording prompter, a fake port
// tree and typed access to the window's controls.
#include "CQuillonDlg.h"
#include "FakePortTree.h"
#include "RecordingPrompter.h"
#include "TemplateComboBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace quillon::test {

class MainWindowTest : public ::testing::Test {
protected:
    // Creates the window over the fake tree (ports added before are listed).
    CQuillonDlg& create() {
        dlg = std::make_unique<CQuillonDlg>(tree.roots());
        dlg->Create();
        return *dlg;
    }

    QWidget* item(int id) const { return dlg->GetDlgItem(id); }
    TemplateComboBox* combo(int id) const { return qobject_cast<TemplateComboBox*>(item(id)); }
    QCheckBox* check(int id) const { return qobject_cast<QCheckBox*>(item(id)); }
    QLineEdit* edit(int id) const { return qobject_cast<QLineEdit*>(item(id)); }
    QPushButton* button(int id) const { return qobject_cast<QPushButton*>(item(id)); }

    static QString str(const char* utf8) { return QString::fromUtf8(utf8); }

    RecordingPrompter prompter;
    FakePortTree tree;
    std::unique_ptr<CQuillonDlg> dlg;
};

}  // namespace quillon::test
