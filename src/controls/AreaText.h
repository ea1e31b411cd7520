// The edit areas hold Unicode; the port, the files and the hex byte text hold
// code page 936 bytes. These two functions are that boundary for the areas.
// A line break in an area is CR LF in bytes, as the platform's multi-line edit
// control holds it, so that a line break typed in text input, converted to
// hex input, is 「0D 0A 」 and comes back as one line break.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

// Every line break (CR LF, a lone CR, a lone LF, and the editor's paragraph
// and line separators and frame marks) becomes CR LF; a character that code
// page 936 cannot encode becomes "?".
std::string areaTextToCp936(QStringView text);

// Code page 936 bytes as area text (an incomplete sequence at the end becomes
// U+FFFD).
QString cp936ToAreaText(std::string_view bytes);

// The size of areaTextToCp936(text), counted without converting the text.
std::size_t areaTextBytes(QStringView text);

// How many UTF-16 units of `text`, from its start, give at most `bytes` code
// page 936 bytes: whole characters only, a surrogate pair and a CR LF each
// kept together.
qsizetype areaTextFitting(QStringView text, std::size_t bytes);

} // namespace quillon
