#pragma once
// The line-control group of the main window (ids 1069 to 1076): the check
// boxes DTR and RTS, the break button and the lamps of the input lines CTS,
// DSR, DCD and RI.
//
// - DTR and RTS are ticked at start, the lines an opening raises. At open
//   each line is set as its box says; while open, a click sets its line at
//   once; a close changes nothing more. A driver without modem lines leaves
//   the boxes as they are and nothing is reported.
// - The break button, enabled while the port is open, holds the line in break
//   for kBreakMs (not blocking the window: a single-shot timer ends it); a
//   press during a break is ignored. A close during a break ends it through
//   the device (SerialDevice::markClosing), and the timer's end then touches
//   nothing.
// - The lamps follow the lines while the port is open, through a ModemWatcher
//   whose reports reach the window thread as posted window calls; they are
//   greyed while the port is closed and when the driver has no modem lines.
//   A driver that reads the lines but cannot wait for a change is read at
//   open and again when the user clicks the group or a lamp; nothing polls.
//
// Everything here runs on the window thread but the watcher, which touches
// no widget. The send and receive workers never wait on any of it.
#include "ModemLines.h"
#include "ModemWatcher.h"
#include "WindowCalls.h"

#include <QObject>
#include <QTimer>
#include <iterator>
#include <memory>

class QCheckBox;
class QPushButton;
class QWidget;

namespace quillon {

class LineIndicator;
class SerialDevice;

class LineControls : public QObject {
    Q_OBJECT

public:
    static constexpr int kBreakMs = 250;

    // `window` holds the group's controls, built from its template.
    explicit LineControls(QWidget& window);

    // Finds the controls, ticks DTR and RTS and connects the handlers; once,
    // after the controls are built.
    void attach();
    // The port has opened on `device`: the output lines as the boxes say,
    // the lamps following the input lines.
    void portOpened(const std::shared_ptr<SerialDevice>& device);
    // The port has closed (or is closing): the lamps stop and grey, the
    // break button greys. Changes no line.
    void portClosed();

    void OnBnClickedLine(unsigned line, bool on);
    void OnBnClickedBreak();
    // A click on the group or a lamp: the lines are read again, which is
    // how a driver that cannot wait for line changes is followed.
    void OnLinesClicked();

    // The input lines as last shown (not known while closed or without modem
    // lines).
    const ModemLineState& shownLines() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLines(unsigned opening, const ModemLineState& state);
    void endBreak();

    QWidget& m_window;
    QCheckBox* m_chkDtr = nullptr;
    QCheckBox* m_chkRts = nullptr;
    QPushButton* m_btnBreak = nullptr;
    LineIndicator* m_lamps[4] = {};

    std::weak_ptr<SerialDevice> m_device;
    // Counts the openings, so a report of an earlier one is not shown.
    unsigned m_opening = 0;
    ModemLineState m_shown;
    QTimer m_breakTimer;
    std::weak_ptr<SerialDevice> m_breakDevice;
    // Before the watcher, which posts through it and so must end first.
    WindowCalls m_calls;
    ModemWatcher m_watcher;
};

}  // namespace quillon
