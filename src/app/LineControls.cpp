#include "LineControls.h"

#include "DialogBuilder.h"
#include "LineIndicator.h"
#include "Resource.h"
#include "SerialDevice.h"

#include <QCheckBox>
#include <QEvent>
#include <QPushButton>

namespace quillon {

namespace {

// The lamps in the order of their ids, with the line each shows.
constexpr struct {
    int id;
    unsigned line;
} kLamps[] = {
    {IDC_LAMP_CTS, kLineCts},
    {IDC_LAMP_DSR, kLineDsr},
    {IDC_LAMP_DCD, kLineDcd},
    {IDC_LAMP_RI, kLineRi},
};

}  // namespace

LineControls::LineControls(QWidget& window) : m_window(window), m_calls(window) {
    m_breakTimer.setSingleShot(true);
    m_breakTimer.setTimerType(Qt::PreciseTimer);
    m_breakTimer.setInterval(kBreakMs);
    connect(&m_breakTimer, &QTimer::timeout, this, &LineControls::endBreak);
}

void LineControls::attach() {
    m_chkDtr = qobject_cast<QCheckBox*>(dlgItem(&m_window, IDC_CHK_DTR));
    m_chkRts = qobject_cast<QCheckBox*>(dlgItem(&m_window, IDC_CHK_RTS));
    m_btnBreak = qobject_cast<QPushButton*>(dlgItem(&m_window, IDC_BTN_BREAK));
    for (std::size_t i = 0; i < std::size(kLamps); ++i) {
        m_lamps[i] = qobject_cast<LineIndicator*>(dlgItem(&m_window, kLamps[i].id));
        connect(m_lamps[i], &LineIndicator::clicked, this, &LineControls::OnLinesClicked);
    }
    // The group box lets clicks through to what it frames; clicks on its
    // free area are the user's request to read the lines.
    QWidget* group = dlgItem(&m_window, IDC_GRP_LINES);
    group->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    group->installEventFilter(this);

    m_chkDtr->setChecked(true);
    m_chkRts->setChecked(true);
    connect(m_chkDtr, &QCheckBox::clicked, this, [this](bool on) { OnBnClickedLine(kLineDtr, on); });
    connect(m_chkRts, &QCheckBox::clicked, this, [this](bool on) { OnBnClickedLine(kLineRts, on); });
    connect(m_btnBreak, &QPushButton::clicked, this, &LineControls::OnBnClickedBreak);
}

void LineControls::portOpened(const std::shared_ptr<SerialDevice>& device) {
    portClosed();
    m_device = device;
    const unsigned opening = ++m_opening;
    unsigned raise = 0;
    unsigned drop = 0;
    (m_chkDtr->isChecked() ? raise : drop) |= kLineDtr;
    (m_chkRts->isChecked() ? raise : drop) |= kLineRts;
    // A refusal, for want of modem lines or otherwise, is not reported: the
    // boxes keep what the user chose, and the workers meet a vanished device.
    device->setModemLines(raise, true);
    device->setModemLines(drop, false);
    m_btnBreak->setEnabled(true);
    m_watcher.start(device, [this, opening](const ModemLineState& state) {
        m_calls.post([this, opening, state] { showLines(opening, state); });
    });
}

void LineControls::portClosed() {
    m_watcher.stop();
    m_breakTimer.stop();
    m_breakDevice.reset();
    m_device.reset();
    ++m_opening;
    m_btnBreak->setEnabled(false);
    showLines(m_opening, {});
}

void LineControls::OnBnClickedLine(unsigned line, bool on) {
    if (const auto device = m_device.lock()) device->setModemLines(line, on);
}

void LineControls::OnBnClickedBreak() {
    if (m_breakTimer.isActive()) return;
    const auto device = m_device.lock();
    if (!device || device->setBreak(true) != 0) return;
    m_breakDevice = device;
    m_breakTimer.start();
}

void LineControls::endBreak() {
    // Refused (ECANCELED) by a device closed since: its close ended the break.
    if (const auto device = m_breakDevice.lock()) device->setBreak(false);
    m_breakDevice.reset();
}

void LineControls::OnLinesClicked() {
    // Also while the watcher follows the lines: a read costs one call, and
    // shows no older state than the watcher's next report.
    if (const auto device = m_device.lock()) showLines(m_opening, readModemLineState(*device));
}

bool LineControls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) OnLinesClicked();
    return QObject::eventFilter(watched, event);
}

void LineControls::showLines(unsigned opening, const ModemLineState& state) {
    if (opening != m_opening) return;
    m_shown = state;
    for (std::size_t i = 0; i < std::size(kLamps); ++i) {
        m_lamps[i]->setEnabled(state.known);
        m_lamps[i]->setLit(state.known && (state.lines & kLamps[i].line) != 0);
    }
}

}  // namespace quillon
