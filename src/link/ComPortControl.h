#pragma once
// RFC 2217, Telnet COM Port Control: the commands a client sends to change a
// remote serial port's line settings and lines, and the server's words that
// answer them. Pure code over bytes and values; the frames travel through the
// Telnet layer (TelnetCodec.h) as subnegotiations of option 44.
//
// Every command is answered with the server's code (the client's plus 100)
// carrying the value in use, which may differ from the value asked: the
// answer is information, not a refusal. Values here are this program's own
// encodings (LineSettings.h); the wire's are mapped in one place, below.
#include "LineSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// A setting whose value the server confirms. Values: BaudRate in bit/s;
// DataBits 5 to 8; Parity and StopBits as LineSettings holds them (kParity*,
// kStop*); Dtr, Rts and Break 1 on, 0 off.
enum class NetworkSetting { BaudRate, DataBits, Parity, StopBits, Dtr, Rts, Break };

// A parity or stop-bits answer with a value this program has no name for.
inline constexpr std::uint32_t kUnknownAnswer = 0xFFFFFFFFu;

namespace rfc2217 {

enum : std::uint8_t {
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kNotifyLineState = 6,
    kNotifyModemState = 7,
    kSetModemStateMask = 11,
    // The server answers command N with N + kServerOffset.
    kServerOffset = 100,
};

// SET-CONTROL values.
enum : std::uint8_t {
    kControlBreakOn = 5,
    kControlBreakOff = 6,
    kControlDtrOn = 8,
    kControlDtrOff = 9,
    kControlRtsOn = 11,
    kControlRtsOff = 12,
};

// NOTIFY-MODEMSTATE bits: the lines' states (high nibble) and their changes
// since the last notification (low nibble; for RI its trailing edge).
enum : std::uint8_t {
    kModemDcd = 0x80,
    kModemRi = 0x40,
    kModemDsr = 0x20,
    kModemCts = 0x10,
    kModemDeltaDcd = 0x08,
    kModemRiTrailingEdge = 0x04,
    kModemDeltaDsr = 0x02,
    kModemDeltaCts = 0x01,
};

// Parity on the wire: 1 none, 2 odd, 3 even, 4 mark, 5 space; stop size:
// 1 one, 2 two, 3 one and a half. nullopt for a value outside the lists.
std::uint8_t wireParity(std::uint8_t parity);
std::optional<std::uint8_t> parityFromWire(std::uint8_t wire);
std::uint8_t wireStopSize(std::uint8_t stopBits);
std::optional<std::uint8_t> stopBitsFromWire(std::uint8_t wire);

// Whole frames (IAC SB 44 command value IAC SE), 0xFF in the value doubled.
std::string commandFrame(std::uint8_t command, std::string_view value);
std::string setBaudRateFrame(std::uint32_t baudRate);  // 4 bytes, big-endian
std::string setDataSizeFrame(std::uint8_t byteSize);
std::string setParityFrame(std::uint8_t parity);
std::string setStopSizeFrame(std::uint8_t stopBits);
std::string setControlFrame(std::uint8_t control);
std::string setModemStateMaskFrame(std::uint8_t mask);

// The SET-CONTROL value that sets `setting` (Dtr, Rts or Break) on or off.
std::uint8_t controlFor(NetworkSetting setting, bool on);

// A server's word: the payload of a subnegotiation of option 44 (command
// byte first, value after), as TelnetParser delivers it unescaped.
struct ServerWord {
    enum class Kind {
        Confirmed,    // the value in use of `setting`
        ModemState,   // NOTIFY-MODEMSTATE: `modemState`
        Other,        // a word this client does not act on (flow control,
                      // line state, an answer to a mask, a malformed value)
    };
    Kind kind = Kind::Other;
    NetworkSetting setting = NetworkSetting::BaudRate;
    std::uint32_t value = 0;
    std::uint8_t modemState = 0;
    bool operator==(const ServerWord&) const = default;
};
ServerWord readServerWord(std::string_view payload);

}  // namespace rfc2217
}  // namespace quillon
