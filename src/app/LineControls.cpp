#include "LineControls.h"

#include "DialogBuilder.h"
#include "LineIndicator.h"
#include "Resource.h"
#include "SerialDevice.h"
#include "StatusTexts.h"

#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <cerrno>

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
    m_ringTimer.setSingleShot(true);
    m_ringTimer.setInterval(kRingMs);
    connect(&m_ringTimer, &QTimer::timeout, this, &LineControls::paintLamps);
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
    m_watcher.start(device, [this, opening](const ModemLineReport& report) {
        m_calls.post([this, opening, report] { showLines(opening, report); });
    });
}

void LineControls::portClosed() {
    stop();
    m_btnBreak->setEnabled(false);
    if (!m_unreachable.isEmpty()) {
        m_unreachable.clear();
        for (QWidget* w : {static_cast<QWidget*>(m_chkDtr), static_cast<QWidget*>(m_chkRts),
                           static_cast<QWidget*>(m_btnBreak)}) {
            w->setToolTip({});
            if (w != m_btnBreak) w->setEnabled(true);
        }
    }
    showLines(m_opening, {});
}

void LineControls::portWithoutLineControl(const QString& why) {
    stop();
    m_unreachable = why;
    for (QWidget* w :
         {static_cast<QWidget*>(m_chkDtr), static_cast<QWidget*>(m_chkRts), static_cast<QWidget*>(m_btnBreak)}) {
        w->setEnabled(false);
        w->setToolTip(why);
    }
    m_shown = {};
    m_polled = false;
    paintLamps();
}

void LineControls::stop() {
    m_watcher.stop();
    m_breakTimer.stop();
    m_ringTimer.stop();
    m_breakDevice.reset();
    m_device.reset();
    // Reports of the opening that ends are not shown.
    ++m_opening;
}

void LineControls::OnBnClickedLine(unsigned line, bool on) {
    const auto device = m_device.lock();
    if (!device) return;
    const int e = device->setModemLines(line, on);
    if (e == 0 || driverLacksModemLines(e)) return;
    QCheckBox* box = line == kLineDtr ? m_chkDtr : m_chkRts;
    box->setChecked(!on);
    emit tell(statusLineRefused(line, on, e));
}

void LineControls::OnBnClickedBreak() {
    if (m_breakTimer.isActive()) return;
    const auto device = m_device.lock();
    if (!device) return;
    if (const int e = device->setBreak(true)) {
        emit tell(statusBreakRefused(true, e));
        return;
    }
    m_breakDevice = device;
    m_breakTimer.start();
}

void LineControls::endBreak() {
    const auto device = m_breakDevice.lock();
    m_breakDevice.reset();
    if (!device) return;
    // Refused with ECANCELED by a device closed since: its close ended the
    // break.
    const int e = device->setBreak(false);
    if (e != 0 && e != ECANCELED) emit tell(statusBreakRefused(false, e));
}

void LineControls::OnLinesClicked() {
    // Also while the watcher follows the lines: a read costs one call, and
    // shows no older state than the watcher's next report.
    if (const auto device = m_device.lock()) {
        m_shown = readModemLineState(*device);
        paintLamps();
    }
}

bool LineControls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) OnLinesClicked();
    return QObject::eventFilter(watched, event);
}

void LineControls::showLines(unsigned opening, const ModemLineReport& report) {
    if (opening != m_opening) return;
    m_shown = report.state;
    m_polled = report.polled;
    if (report.rang) m_ringTimer.start();
    paintLamps();
}

void LineControls::paintLamps() {
    const bool known = m_shown.known;
    const unsigned lit = m_shown.lines | (m_ringTimer.isActive() ? kLineRi : 0u);
    const QString tip = m_unreachable.isEmpty() ? lampsTooltip(m_shown, m_polled) : m_unreachable;
    for (std::size_t i = 0; i < std::size(kLamps); ++i) {
        m_lamps[i]->setEnabled(known);
        m_lamps[i]->setLit(known && (lit & kLamps[i].line) != 0);
        m_lamps[i]->setToolTip(tip);
    }
}

}  // namespace quillon
