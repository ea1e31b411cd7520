// Code page 936 <-> UTF-16, the one boundary between the program's byte
// texts (port, files, hex byte text) and the Unicode text of the edit areas.
// Built on glibc's iconv ("CP936": GBK with 0x80 as the euro sign).
//
// Thread safety: every object owns its iconv handles; distinct objects may be
// used from distinct threads at once, one object from one thread at a time.
// The free functions use objects of their own and may run on any thread.
//
// Construction throws std::runtime_error when the C library has no code page
// 936 converter (a system without gconv modules); conversion never throws.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

// Decoder that keeps state between calls: a lead byte (or any incomplete
// sequence) at the end of one input is held and completed by the next, so a
// double-byte character split between two reads comes out whole.
//
// A byte that cannot start a valid sequence, or a lead byte whose next byte is
// not a valid trail byte, becomes U+FFFD and only that one byte is skipped:
// the byte after it is decoded afresh, so the valid text that follows (an
// ASCII letter after a bad lead byte, say) is never lost. A zero byte decodes
// to U+0000.
class Cp936Decoder {
public:
    Cp936Decoder();
    ~Cp936Decoder();
    Cp936Decoder(Cp936Decoder&& other) noexcept;
    Cp936Decoder& operator=(Cp936Decoder&& other) noexcept;
    Cp936Decoder(const Cp936Decoder&) = delete;
    Cp936Decoder& operator=(const Cp936Decoder&) = delete;

    std::u16string decode(std::string_view bytes);
    // The held bytes of an incomplete sequence as U+FFFD (empty when none);
    // the decoder is then reset.
    std::u16string flush();
    void reset();
    bool pending() const { return !held_.empty(); }

private:
    void* cd_;   // iconv_t, kept opaque so users need not see <iconv.h>
    std::string held_;
};

// Encoder; a character that code page 936 cannot encode (an emoji, Thai, a
// lone surrogate) becomes one "?" and the rest is encoded as usual.
class Cp936Encoder {
public:
    Cp936Encoder();
    ~Cp936Encoder();
    Cp936Encoder(Cp936Encoder&& other) noexcept;
    Cp936Encoder& operator=(Cp936Encoder&& other) noexcept;
    Cp936Encoder(const Cp936Encoder&) = delete;
    Cp936Encoder& operator=(const Cp936Encoder&) = delete;

    std::string encode(std::u16string_view text);

private:
    void* cd_;
};

// One-shot decode; an incomplete sequence at the end becomes U+FFFD.
std::u16string decodeCp936(std::string_view bytes);
std::string encodeCp936(std::u16string_view text);

// The length of encodeCp936(text), counted without converting the text: an
// edit control can check its byte limit at every key this way. Each
// character's width is asked of the converter once, the first time it is
// met, and kept for the life of the process; a surrogate, paired or not, is
// one "?". Any thread.
std::size_t cp936Length(std::u16string_view text);
// The same for the one character `unit`; a surrogate counts 1.
std::size_t cp936Width(char16_t unit);
// Whether code page 936 has a form for the one character `unit` (rather
// than the "?" the encoder writes); never for a surrogate, as no character
// beyond the BMP has one.
bool cp936Encodes(char16_t unit);

} // namespace quillon
