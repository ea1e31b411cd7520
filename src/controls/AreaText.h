// The send area's text as the editor holds it (QString) and the bytes it
// stands for: the rule of text/AreaBytes.h (raw-byte characters, CR LF line
// breaks, the encoding chosen), for the editor's strings. Every crossing
// between the send area and bytes goes through these.
#pragma once

#include "text/TextEncoding.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

// The bytes the area's text stands for; what the send worker sends.
std::string areaTextToSendBytes(QStringView text, TextEncoding encoding);
// Bytes as area text: characters of the encoding, CR LF as a line break,
// every other byte as its raw-byte character.
QString sendBytesToAreaText(std::string_view bytes, TextEncoding encoding);

// The same in code page 936, the encoding the program starts with.
inline std::string areaTextToCp936(QStringView text) { return areaTextToSendBytes(text, TextEncoding::Gbk); }
inline QString cp936ToAreaText(std::string_view bytes) { return sendBytesToAreaText(bytes, TextEncoding::Gbk); }

// The size of areaTextToSendBytes(text), counted without converting the text.
std::size_t areaTextBytes(QStringView text, TextEncoding encoding = TextEncoding::Gbk);

// How many UTF-16 units of `text`, from its start, give at most `bytes`
// bytes: whole characters only, a surrogate pair and a CR LF each kept
// together.
qsizetype areaTextFitting(QStringView text, std::size_t bytes, TextEncoding encoding = TextEncoding::Gbk);

// The first character of `text` that the encoding cannot carry (it would go
// out as "?"); empty when there is none.
QString uncarriedCharacter(QStringView text, TextEncoding encoding);
// Every such character of `text`, in order.
QStringList uncarriedCharacters(QStringView text, TextEncoding encoding);

} // namespace quillon
