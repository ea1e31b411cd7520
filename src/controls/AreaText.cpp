#include "AreaText.h"

#include "text/AreaBytes.h"

namespace quillon {
namespace {

std::u16string_view units(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

} // namespace

std::string areaTextToSendBytes(QStringView text, TextEncoding encoding)
{
    return areaTextToBytes(units(text), encoding);
}

QString sendBytesToAreaText(std::string_view bytes, TextEncoding encoding)
{
    const std::u16string text = bytesToAreaText(bytes, encoding);
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::size_t areaTextBytes(QStringView text, TextEncoding encoding)
{
    return areaTextByteCount(units(text), encoding);
}

qsizetype areaTextFitting(QStringView text, std::size_t bytes, TextEncoding encoding)
{
    return qsizetype(areaTextFittingUnits(units(text), bytes, encoding));
}

QString uncarriedCharacter(QStringView text, TextEncoding encoding)
{
    const Uncarried found = areaTextUncarried(units(text), encoding);
    if (found.at == std::u16string_view::npos)
        return {};
    return text.mid(qsizetype(found.at), qsizetype(found.units)).toString();
}

QStringList uncarriedCharacters(QStringView text, TextEncoding encoding)
{
    QStringList found;
    for (qsizetype from = 0; from < text.size();) {
        const Uncarried next = areaTextUncarried(units(text.mid(from)), encoding);
        if (next.at == std::u16string_view::npos)
            break;
        found << text.mid(from + qsizetype(next.at), qsizetype(next.units)).toString();
        from += qsizetype(next.at + next.units);
    }
    return found;
}

} // namespace quillon
