// The send area's text as the editor holds it (QString) and the bytes it
// stands for: the rule of text/AreaBytes.h (raw-byte characters, CR LF line
// breaks, code page 936), for the editor's strings. Every crossing between the
// send area and bytes goes through these.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

// The bytes the area's text stands for; what the send worker sends.
std::string areaTextToCp936(QStringView text);

// Bytes as area text: code page 936 characters, CR LF as a line break, every
// other byte as its raw-byte character.
QString cp936ToAreaText(std::string_view bytes);

// The size of areaTextToCp936(text), counted without converting the text.
std::size_t areaTextBytes(QStringView text);

// How many UTF-16 units of `text`, from its start, give at most `bytes`
// bytes: whole characters only, a surrogate pair and a CR LF each kept
// together.
qsizetype areaTextFitting(QStringView text, std::size_t bytes);

} // namespace quillon
