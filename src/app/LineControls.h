#pragma once
// The line-control group of the main window (ids 1069 to 1076): the check
// boxes DTR and RTS, the break button and the lamps of the input lines CTS,
// DSR, DCD and RI.
//
// - DTR and RTS are ticked at start, the lines an opening raises. At open
//   each line is set as its box says; while open, a click sets its line at
//   once; a close changes nothing more. A driver without modem lines leaves
//   the boxes as they are and nothing is reported. A click the driver
//   refuses for another reason (a USB adapter's failed control transfer)
//   puts its box back, so it shows the line, and tell() says why. At open a
//   refusal is not reported: the boxes keep what the user chose, and the
//   workers meet a vanished device.
// - The break button, enabled while the port is open, holds the line in break
//   for kBreakMs (not blocking the window: a single-shot timer ends it); a
//   press during a break is ignored. A close during a break ends it through
//   the device (SerialDevice::markClosing), and the timer's end then touches
//   nothing. A break refused, at its start or its end, is told.
// - The lamps follow the lines while the port is open, through a ModemWatcher
//   whose reports reach the window thread as posted window calls: at once
//   where the driver reports changes, else read once a second, which their
//   tooltip then says. A ring the lines do not show (an 8250 counts only RI's
//   trailing edge) lights RI for kRingMs. They are greyed while the port is
//   closed and where the lines cannot be read, their tooltip then saying why
//   (a driver without modem lines). A click on the group or a lamp reads the
//   lines again at once.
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
    static constexpr int kRingMs = 500;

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
    // The window is closing: the watch and the timers end, no control
    // changes; also before attach().
    void stop();
    // The open port carries no line control at all (a raw TCP connection
    // passes bytes only): the whole group greys, its tooltip saying `why`,
    // until the port closes. Nothing is watched or set meanwhile.
    void portWithoutLineControl(const QString& why);

    void OnBnClickedLine(unsigned line, bool on);
    void OnBnClickedBreak();
    // A click on the group or a lamp: the lines are read again at once.
    void OnLinesClicked();

signals:
    // A sentence for the status line: a line change or a break refused.
    void tell(const QString& sentence);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLines(unsigned opening, const ModemLineReport& report);
    void paintLamps();
    void endBreak();

    QWidget& m_window;
    QCheckBox* m_chkDtr = nullptr;
    QCheckBox* m_chkRts = nullptr;
    QPushButton* m_btnBreak = nullptr;
    LineIndicator* m_lamps[4] = {};

    std::weak_ptr<SerialDevice> m_device;
    // Counts the openings, so a report of an earlier one is not shown.
    unsigned m_opening = 0;
    // What the lamps show: the lines as last read, and whether they are read
    // once a second; while m_ringTimer runs, RI is lit whatever its line.
    ModemLineState m_shown;
    bool m_polled = false;
    // Why the group is greyed on an open port (portWithoutLineControl()).
    QString m_unreachable;
    QTimer m_ringTimer;
    QTimer m_breakTimer;
    std::weak_ptr<SerialDevice> m_breakDevice;
    // Before the watcher, which posts through it and so must end first.
    WindowCalls m_calls;
    ModemWatcher m_watcher;
};

}  // namespace quillon
