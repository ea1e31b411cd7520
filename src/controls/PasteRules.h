// The parts of the send area's paste commands that are rules rather than
// widget work: which clipboard texts warn, what a hex paste admits, and how a
// hex paste in text input becomes typed characters. All byte counts are code
// page 936 bytes (see AreaText.h).
#pragma once

#include "HexTyping.h"
#include "text/SendAreaLimit.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace quillon::paste {

// Larger pastes than the send area holds (kSendAreaBytes) only warn.
// Decimal paste in hex input: the area's length plus the clipboard text with
// its terminating zero (clipBytes + 1) exceeds 4096.
bool decimalPasteWarns(std::size_t areaBytes, std::size_t clipBytes);
// Hex paste: half of the clipboard text with its terminating zero, rounded
// down, plus the area's length exceeds 4096.
bool hexPasteWarns(std::size_t areaBytes, std::size_t clipBytes);

// The characters a hex paste takes: hex digits of both cases, blank, CR, LF.
bool isHexPasteChar(QChar c);
// Whether the clipboard text holds any other character (asks before pasting).
bool hasForeignChars(QStringView clip);
// The admitted characters of the clipboard text, in order.
QString admittedHexChars(QStringView clip);

// A decimal paste in hex input: the high and the low digit of every byte.
QString byteDigits(std::string_view bytes);

// A hex paste in text input: hex digits of both cases read in pairs, every
// other character skipped without breaking a pair; a last single digit is
// dropped.
std::string hexPairsToBytes(QStringView clip);

// Text typed into an area in text input, character by character, as the
// editor takes keys: backspace deletes the selection or the character before
// the caret, CR, LF and CR LF each make one line break, tab and printable
// characters are inserted, every other control character is dropped (it is
// not a key here: pasted data never runs a Control shortcut). An insertion
// that would leave the text longer than `limit` code page 936 bytes (a line
// break as CR LF) is refused.
void typeAsKeys(EditState& st, QStringView text, int limit = kNoTextLimit);

} // namespace quillon::paste
