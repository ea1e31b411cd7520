#include "Cp936.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <stdexcept>
#include <utility>

namespace quillon {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';
const auto kInvalid = reinterpret_cast<iconv_t>(-1);

// UTF-16LE on both sides of iconv, packed and unpacked by hand, keeps the
// code independent of the host's byte order.
constexpr const char* kUnicode = "UTF-16LE";
constexpr const char* kCodePage = "CP936";

void* openConverter(const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == kInvalid)
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    return cd;
}

void closeConverter(void* cd)
{
    if (cd)
        iconv_close(static_cast<iconv_t>(cd));
}

void resetConverter(void* cd)
{
    iconv(static_cast<iconv_t>(cd), nullptr, nullptr, nullptr, nullptr);
}

void appendUtf16Le(std::u16string& out, const char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i + 1 < size; i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                            | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

Cp936Decoder::Cp936Decoder() : cd_(openConverter(kUnicode, kCodePage)) {}

Cp936Decoder::~Cp936Decoder() { closeConverter(cd_); }

Cp936Decoder::Cp936Decoder(Cp936Decoder&& other) noexcept
    : cd_(std::exchange(other.cd_, nullptr)), held_(std::move(other.held_))
{
}

Cp936Decoder& Cp936Decoder::operator=(Cp936Decoder&& other) noexcept
{
    if (this != &other) {
        closeConverter(cd_);
        cd_ = std::exchange(other.cd_, nullptr);
        held_ = std::move(other.held_);
    }
    return *this;
}

std::u16string Cp936Decoder::decode(std::string_view bytes)
{
    std::string input = std::move(held_);
    held_.clear();
    input.append(bytes);

    std::u16string out;
    out.reserve(input.size());
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(static_cast<iconv_t>(cd_), &in, &inLeft, &outPtr, &outLeft);
        appendUtf16Le(out, buffer, sizeof buffer - outLeft);
        if (rc != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL) {
            // An incomplete sequence at the end: keep it for the next call.
            held_.assign(in, inLeft);
            break;
        }
        // EILSEQ (or anything unexpected): replace one byte and resume at the
        // next, which may well start valid text.
        out.push_back(kReplacement);
        ++in;
        --inLeft;
        resetConverter(cd_);
    }
    return out;
}

std::u16string Cp936Decoder::flush()
{
    std::u16string out(held_.size(), kReplacement);
    reset();
    return out;
}

void Cp936Decoder::reset()
{
    held_.clear();
    resetConverter(cd_);
}

Cp936Encoder::Cp936Encoder() : cd_(openConverter(kCodePage, kUnicode)) {}

Cp936Encoder::~Cp936Encoder() { closeConverter(cd_); }

Cp936Encoder::Cp936Encoder(Cp936Encoder&& other) noexcept : cd_(std::exchange(other.cd_, nullptr)) {}

Cp936Encoder& Cp936Encoder::operator=(Cp936Encoder&& other) noexcept
{
    if (this != &other) {
        closeConverter(cd_);
        cd_ = std::exchange(other.cd_, nullptr);
    }
    return *this;
}

std::string Cp936Encoder::encode(std::u16string_view text)
{
    std::string input;
    input.reserve(text.size() * 2);
    for (const char16_t c : text) {
        input.push_back(static_cast<char>(c & 0xFF));
        input.push_back(static_cast<char>(c >> 8));
    }

    std::string out;
    out.reserve(text.size() * 2);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[1024];
    resetConverter(cd_);
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(static_cast<iconv_t>(cd_), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // The character at `in` has no code page 936 form (EILSEQ), or is a
        // high surrogate with nothing after it (EINVAL): it becomes one "?".
        const std::size_t unit = (input.size() - inLeft) / 2;
        std::size_t skip = 1;
        if (isHighSurrogate(text[unit]) && unit + 1 < text.size() && isLowSurrogate(text[unit + 1]))
            skip = 2;
        out.push_back('?');
        in += 2 * skip;
        inLeft -= 2 * skip;
        resetConverter(cd_);
    }
    return out;
}

std::u16string decodeCp936(std::string_view bytes)
{
    Cp936Decoder decoder;
    std::u16string out = decoder.decode(bytes);
    out += decoder.flush();
    return out;
}

std::string encodeCp936(std::u16string_view text)
{
    return Cp936Encoder().encode(text);
}

namespace {

// What code page 936 makes of one BMP unit that is no surrogate: its width
// in bytes, or kNoForm when it has none (the encoder writes "?" for it).
constexpr std::uint8_t kNoForm = 3;

std::uint8_t cp936Form(char16_t unit)
{
    // 0: not asked yet. Threads that meet a character together may both ask
    // the converter; they store the same answer.
    static std::atomic<std::uint8_t> forms[0x10000];
    std::atomic<std::uint8_t>& slot = forms[unit];
    std::uint8_t form = slot.load(std::memory_order_relaxed);
    if (form == 0) {
        thread_local Cp936Encoder encoder;
        const std::string bytes = encoder.encode(std::u16string_view(&unit, 1));
        form = bytes == "?" && unit != u'?' ? kNoForm : static_cast<std::uint8_t>(bytes.size());
        slot.store(form, std::memory_order_relaxed);
    }
    return form;
}

} // namespace

std::size_t cp936Width(char16_t unit)
{
    if (unit < 0x80 || isHighSurrogate(unit) || isLowSurrogate(unit))
        return 1;
    const std::uint8_t form = cp936Form(unit);
    return form == kNoForm ? 1 : form;
}

bool cp936Encodes(char16_t unit)
{
    if (unit < 0x80)
        return true;
    if (isHighSurrogate(unit) || isLowSurrogate(unit))
        return false;
    return cp936Form(unit) != kNoForm;
}

std::size_t cp936Length(std::u16string_view text)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A pair stands for one character beyond the code page: one "?".
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
            ++i;
        length += cp936Width(text[i]);
    }
    return length;
}

} // namespace quillon
