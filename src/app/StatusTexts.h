#pragma once
// The sentences of the status line 1067, in one place: what the port did
// that no message box says. Each is one short sentence naming the port; the
// boxes keep their own texts and codes.
#include "AdapterIdentity.h"
#include "LineSettings.h"
#include "ModemLines.h"
#include "PortHolders.h"
#include "TextEncoding.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace quillon {

// "115384 8N1": the rate as the driver reports it (a rate it rounds shows
// rounded), data bits, parity letter (N O E M S) and stop bits (1, 1.5, 2).
QString lineSettingsText(const LineSettings& inEffect);

// The adapter of a port list entry, several lines: maker and product,
// vendor and product ids, serial number, driver, the by-id name. Empty for
// a port with nothing to tell (a virtual port).
QString adapterTooltip(const AdapterIdentity& identity);
// A port chosen in the list, with its adapter in one line.
QString statusChosen(const AdapterIdentity& identity);

// The line settings read back from the port after they were written: what
// the driver made of them (a rate it rounds shows rounded). `error` is the
// errno when they could not be read; the sentence then says so rather than
// show what was asked for as if it were in effect.
struct SettingsReadBack {
    LineSettings settings;
    int error = 0;
};

// Opened, with the settings in effect and the adapter's name when known.
QString statusOpened(const QString& port, const SettingsReadBack& inEffect, const QString& adapter);
// Closed by the user (also while its device was away, or a network port
// was being connected again).
QString statusClosed(const QString& port);
// The line settings of an open port changed: those now in effect.
QString statusSettingsChanged(const QString& port, const SettingsReadBack& inEffect);
// A change of the line settings refused (its box says the code): those still
// in effect, which the port group shows again.
QString statusSettingsRefused(const QString& port, const SettingsReadBack& inEffect);
// The port chosen was gone from the list when it was made anew; `instead`
// is the port the list shows and that opens now, empty when there is none.
QString statusChosenGone(const QString& port, const QString& instead);
// Refused with EBUSY: who holds it, and for programs known to grab serial
// ports on their own, how to keep them off.
QString statusBusy(const QString& port, const std::vector<PortHolder>& holders);
// Refused with EACCES: the device's group and how to join it.
QString statusNoAccess(const QString& port, const QString& group);
// Refused for another reason: the usual ones in words, else the code.
QString statusRefused(const QString& port, int error);
// The device went away while open; it is awaited.
QString statusGone(const QString& port);
// The device came back and was opened again (`port` may be a new name).
QString statusBack(const QString& port, const SettingsReadBack& inEffect);
// A one-shot send asked for while the device is gone: nothing was sent, and
// nothing is kept for its return.
QString statusNotSent(const QString& port);

// A character typed, pasted or dropped into the send area that `encoding`
// cannot carry: refused, rather than sent as "?".
QString statusNotEncodable(const QString& character, TextEncoding encoding);

// The lists kept across starts (Remembered.h); `list` is the list's name
// ("历史记录", "快捷发送列表", "网络端口列表"). A file that was not the list,
// moved aside to `asideAs`: the list starts empty.
QString statusListSetAside(const QString& list, const QString& asideAs);
// A file that was not the list and could not be moved aside either: the list
// starts empty and is not written this session, so the file stays.
QString statusListNotMovedAside(const QString& list, int error);
// A file that could not be read: likewise.
QString statusListUnreadable(const QString& list, int error);
// A list that could not be written into `folder`: kept until the program ends.
QString statusListNotKept(const QString& list, const QString& folder, int error);
// What several lists said at once, in one sentence; the empty ones left out.
QString statusJoined(const QStringList& sentences);

// A quick-send row refused on the main window's side: the port is not open;
// the row before it still waits to be sent.
QString statusRowPortClosed();
QString statusRowWaiting();
// A row whose text holds `character`, which `encoding` cannot carry (a row
// kept while another encoding was chosen): nothing was sent rather than "?".
QString statusRowNotEncodable(int row, const QString& character, TextEncoding encoding);

// The line-control group's texts. They concern the port open now, which the
// sentence before has named.
// A change of DTR or RTS (`line`) refused for a reason other than a driver
// without modem lines; its box has been put back.
QString statusLineRefused(unsigned line, bool on, int error);
// A break refused at its start, or at its end (the line may stay in break).
QString statusBreakRefused(bool start, int error);
// The lamps' tooltip on an open port: why they are greyed when the lines
// cannot be read, that they are read once a second when `polled`; empty
// while they follow the driver's reports, and before the first read.
QString lampsTooltip(const ModemLineState& shown, bool polled);

}  // namespace quillon
