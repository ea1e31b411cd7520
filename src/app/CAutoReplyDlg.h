#pragma once
// The automatic replies window "自动应答" (template 170): the box that turns
// them on (1300), the checksum appended to each reply (1298), and sixteen
// rules, row r with its box (1301 + 4r), match (1302 + 4r), reply
// (1303 + 4r) and delay in milliseconds (1304 + 4r). OK takes them only when
// every match and reply reads as hex bytes; otherwise the first field that
// does not takes the focus again.
#include "ConversationChoices.h"

#include <QDialog>

namespace quillon {

class CAutoReplyDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAutoReplyDlg(QWidget* owner = nullptr);

    // Runs modally with `choices` shown; true and `choices` as edited (texts
    // written the program's way) after OK.
    bool DoModal(ReplyChoices& choices);

    QWidget* GetDlgItem(int id) const;

protected:
    void OnOK();

private:
    ReplyChoices read() const;

    ReplyChoices m_choices;
};

}  // namespace quillon
