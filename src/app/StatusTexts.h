#pragma once
// The sentences of the status line 1067, in one place: what the port did
// that no message box says. Each is one short sentence naming the port; the
// boxes keep their own texts and codes.
#include "AdapterIdentity.h"
#include "LineSettings.h"
#include "ModemLines.h"
#include "PortHolders.h"

#include <QString>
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

// Opened, with the settings in effect and the adapter's name when known.
QString statusOpened(const QString& port, const LineSettings& inEffect, const QString& adapter);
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
QString statusBack(const QString& port, const LineSettings& inEffect);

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
