#pragma once
// The append-bytes dialog (template 130): chooses what follows each message
// while check box 1033 of the main window is ticked. The object lives as
// long as the main window and keeps the settings; its controls exist only
// while it is open, and each opening shows the current settings again.
//
// The handlers change the settings at once, so OK, Escape and the close box
// all keep what was chosen. The send worker reads the settings at every
// send, each as one whole value, while the dialog may be changing them.
//
// Kind 4 "CRC校验" appends a checksum of each message; the algorithm is
// chosen in list 1092, shown only while kind 4 is chosen.
#include <QDialog>
#include <atomic>
#include <cstdint>

class QLabel;

namespace quillon {

class CMaskedEdit;
class TemplateComboBox;

class CAddBytes : public QDialog {
    Q_OBJECT

public:
    // `owner` is the window the dialog belongs to and is centred on.
    explicit CAddBytes(QWidget* owner = nullptr);
    ~CAddBytes() override;

    // Creates the controls, runs the dialog modally centred on its owner and
    // destroys the controls again. The result is not used.
    int DoModal();

    QWidget* GetDlgItem(int id) const;

    // 0 CR, 1 LF, 2 CR LF, 3 the chosen byte, 4 a checksum: the item index
    // of 1043. The main window sets it to 0 at its start.
    std::atomic<std::int32_t> m_nAppendType{0};
    std::atomic<std::uint8_t> m_byAppendByte{1};
    // The checksum of kind 4 (a ChecksumKind): the item index of 1092;
    // CRC-16/MODBUS until another is chosen.
    std::atomic<std::int32_t> m_nChecksumKind{0};

    TemplateComboBox* m_cbAppendType = nullptr;
    CMaskedEdit* m_editAppendDec = nullptr;
    CMaskedEdit* m_editAppendHex = nullptr;
    QLabel* m_stcAppendHex = nullptr;
    QLabel* m_stcAppendDec = nullptr;
    QLabel* m_stcAppendLabel = nullptr;
    TemplateComboBox* m_cbChecksum = nullptr;
    QLabel* m_stcChecksumLabel = nullptr;

protected:
    virtual void DoDataExchange();
    virtual bool OnInitDialog();
    void ConnectMessageMap();

    void OnCbnSelchangeAppendType();
    void OnEnChangeAppendDec();
    void OnCbnSelchangeChecksum();

private:
    // Controls 1016, 1044, 1046, 1047 and 1048: shown only for kind 3;
    // controls 1091 and 1092: only for kind 4.
    void ShowCustomByteGroup();
    void DestroyControls();
};

}  // namespace quillon
