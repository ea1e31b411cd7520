#pragma once
// The frame settings window "帧设置" (template 180): the silence (1401), the
// end bytes (1402), the check (1403) and the Modbus RTU reading (1404). OK
// takes them only when the end bytes are hex bytes; otherwise the field
// takes the focus again.
#include "ConversationChoices.h"

#include <QDialog>

namespace quillon {

class CFrameSettingsDlg : public QDialog {
    Q_OBJECT

public:
    explicit CFrameSettingsDlg(QWidget* owner = nullptr);

    // Runs modally with `choices` shown; true and `choices` as edited after OK.
    bool DoModal(FrameChoices& choices);

    QWidget* GetDlgItem(int id) const;

protected:
    void OnOK();

private:
    FrameChoices m_choices;
};

}  // namespace quillon
