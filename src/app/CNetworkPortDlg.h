#pragma once
// The network port dialog (template 150): the user types the address of a
// serial port served over the network. OK takes it only when it is an
// address (NetworkAddress.h); otherwise line 1201 says what is wrong and the
// dialog stays open. Escape and Cancel leave without one.
#include <QDialog>
#include <QString>

namespace quillon {

class CNetworkPortDlg : public QDialog {
    Q_OBJECT

public:
    explicit CNetworkPortDlg(QWidget* owner = nullptr);

    // Runs modally, centred on the owner; the address in full form after
    // OK ("rfc2217://127.0.0.1:7000"), empty when cancelled.
    QString DoModal();

    QWidget* GetDlgItem(int id) const;

protected:
    void OnOK();

private:
    QString m_address;
};

}  // namespace quillon
