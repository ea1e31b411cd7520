// The parts of the send area's paste commands that are rules rather than
// widget work: which clipboard texts warn, what a hex paste admits, and how
// the bytes of a hex paste in text input are typed. All byte counts are the bytes
// the area's text goes out as, in the encoding given (see AreaText.h).
#pragma once

#include "HexTyping.h"
#include "text/SendAreaLimit.h"
#include "text/TextEncoding.h"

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

// The bytes left under `limit` for what replaces [from, to) of `text`.
// Counted in two parts, the text before and after can only seem larger than
// when joined (a surrogate pair split by the range counts twice), so the room
// is never more than there is. Counting does not convert, and costs a small
// part of what the editor spends on a key (bench/send_area_keys).
std::size_t roomAround(QStringView text, qsizetype from, qsizetype to, int limit,
                       TextEncoding encoding = TextEncoding::Gbk);

// A hex paste in text input: hex digits of both cases read in pairs, every
// other character skipped without breaking a pair; a last single digit is
// dropped.
std::string hexPairsToBytes(QStringView clip);

// A hex paste in text input: every byte is fed to the area at the caret as
// if typed. A byte the editor takes as a key acts as that key: 08 is
// Backspace (it deletes the selection, or the character before the caret; a
// raw-byte character or a surrogate pair is one character), CR, LF and CR LF
// each make one line break (which goes out as CR LF), tab is a tab. Every
// other byte enters as a byte and goes out as it came: its area text
// (AreaText.h) is a character where the encoding decodes it, alone or with
// the bytes after it, and a raw-byte character where it does not (FF, a lead
// byte with no trail byte after it, a control byte). As with keys, a
// character that would leave the text longer than `limit` bytes is refused
// whole, and what follows it is still fed.
void typeBytes(EditState& st, std::string_view bytes, int limit = kNoTextLimit,
               TextEncoding encoding = TextEncoding::Gbk);

} // namespace quillon::paste
