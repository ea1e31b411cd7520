// The parts of the send area's paste commands that are rules rather than
// widget work: which clipboard texts warn, what a hex paste admits, and where
// the bytes of a hex paste in text input land. All byte counts are the bytes
// the area's text goes out as (see AreaText.h).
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

// The bytes left under `limit` for what replaces [from, to) of `text`.
// Counted in two parts, the text before and after can only seem larger than
// when joined (a surrogate pair split by the range counts twice), so the room
// is never more than there is. Counting does not convert, and costs a small
// part of what the editor spends on a key (bench/send_area_keys).
std::size_t roomAround(QStringView text, qsizetype from, qsizetype to, int limit);

// A hex paste in text input: hex digits of both cases read in pairs, every
// other character skipped without breaking a pair; a last single digit is
// dropped.
std::string hexPairsToBytes(QStringView clip);

// The bytes left under `limit` for what replaces [from, to) of `text`.
// Counted in two parts, the text before and after can only seem larger than
// when joined (a surrogate pair split by the range counts twice), so the room
// is never more than there is. Counting does not convert, and costs a small
// part of what the editor spends on a key (bench/send_area_keys).
std::size_t roomAround(QStringView text, qsizetype from, qsizetype to, int limit);

// A hex paste in text input: the bytes enter as bytes, to go out as they
// came. Their area text (AreaText.h: a character where code page 936 has one,
// CR LF as a line break, every other byte a raw-byte character) replaces the
// selection, the caret after it; it is cut at a whole character where the
// text would pass `limit` bytes.
void insertBytes(EditState& st, std::string_view bytes, int limit = kNoTextLimit);

} // namespace quillon::paste
