#include "AreaText.h"

#include "text/AreaBytes.h"

namespace quillon {
namespace {

std::u16string_view units(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

} // namespace

std::string areaTextToCp936(QStringView text)
{
    return areaTextToBytes(units(text));
}

QString cp936ToAreaText(std::string_view bytes)
{
    const std::u16string text = bytesToAreaText(bytes);
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::size_t areaTextBytes(QStringView text)
{
    return areaTextByteCount(units(text));
}

qsizetype areaTextFitting(QStringView text, std::size_t bytes)
{
    return qsizetype(areaTextFittingUnits(units(text), bytes));
}

} // namespace quillon
