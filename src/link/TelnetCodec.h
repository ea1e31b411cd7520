#pragma once
// The Telnet byte layer a network serial port speaks under RFC 2217: the
// escaping of 0xFF, a parser of what the server sends, and the option
// negotiation. Pure code over bytes; the device (NetworkDevice.h) moves the
// bytes, and the COM-PORT commands ride on top (ComPortControl.h).
//
// 0xFF (IAC) starts every command, so a data byte 0xFF travels doubled, in
// both directions, and so does an 0xFF inside a subnegotiation's value (a
// modem-state mask of 255 goes out as FF FF). Nothing else is touched: the
// option BINARY is agreed both ways, so CR and NUL pass as they are.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::telnet {

enum : std::uint8_t {
    kSe = 240,
    kNop = 241,
    kBreak = 243,
    kSb = 250,
    kWill = 251,
    kWont = 252,
    kDo = 253,
    kDont = 254,
    kIac = 255,
};

enum : std::uint8_t {
    kOptionBinary = 0,
    kOptionEcho = 1,
    kOptionSuppressGoAhead = 3,
    kOptionComPort = 44,
};

// Appends `bytes` with every 0xFF doubled.
void appendEscaped(std::string& out, std::string_view bytes);

// IAC `verb` `option`.
std::string optionFrame(std::uint8_t verb, std::uint8_t option);
// IAC SB `option` `value` IAC SE, the value escaped. Built whole, so that the
// frame goes to the connection in one piece and data never falls inside it.
std::string subnegotiationFrame(std::uint8_t option, std::string_view value);

// What the parser found besides data, in the order it came.
struct TelnetEvent {
    enum class Kind {
        Option,          // IAC WILL/WONT/DO/DONT option: `code` is the verb
        Subnegotiation,  // IAC SB option value IAC SE: `payload` is the value, unescaped
        Command,         // IAC and any other byte (NOP, BREAK, GA...): `code`
    };
    Kind kind;
    std::uint8_t code = 0;
    std::uint8_t option = 0;
    std::string payload;
    bool operator==(const TelnetEvent&) const = default;
};

// A byte-at-a-time parser: its state carries over between reads, so a frame
// may be split anywhere (an IAC as a read's last byte, a subnegotiation over
// several reads) and decodes as if it came whole.
//
// Malformed input never stops it. A subnegotiation interrupted by IAC and a
// byte other than SE or IAC is dropped, and that IAC starts the command it
// begins. One longer than kMaxSubnegotiation is dropped at its end (no server
// word is that long), so a stream without SE costs bounded memory. IAC SE
// outside a subnegotiation is ignored.
class TelnetParser {
public:
    static constexpr std::size_t kMaxSubnegotiation = 512;

    // Decodes `raw`: data is appended to `data`, everything else to `events`.
    void feed(std::string_view raw, std::string& data, std::vector<TelnetEvent>& events);

private:
    enum class State { Data, Iac, Verb, SbOption, Sb, SbIac };
    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    std::uint8_t m_sbOption = 0;
    bool m_sbOverflow = false;
    std::string m_sb;
};

// The option negotiation, by RFC 1143's "Q method": each option has a state
// for our side (WILL/WONT from us, DO/DONT from the peer) and one for the
// peer's (DO/DONT from us, WILL/WONT from it). A request is answered only
// when it changes the state, and an answer to our own request is not
// answered again, so two such parties never loop. Options outside the lists
// given at construction are refused. This side only ever asks to enable an
// option, never to disable one, so the method's queue bit is always empty
// and left out.
class TelnetOptions {
public:
    enum class State { No, Yes, WantYes };

    // `mine`: options this side agrees to enable (WILL); `his`: options it
    // agrees to have the peer enable (DO).
    TelnetOptions(std::vector<std::uint8_t> mine, std::vector<std::uint8_t> his);

    // Asks to enable an option on this side (IAC WILL) or the peer's
    // (IAC DO); appends the frame when one is due.
    void askMine(std::uint8_t option, std::string& out);
    void askHis(std::uint8_t option, std::string& out);
    // A verb received for `option`; appends the answer when one is due.
    void received(std::uint8_t verb, std::uint8_t option, std::string& out);

    State mine(std::uint8_t option) const { return m_mine[option]; }
    State his(std::uint8_t option) const { return m_his[option]; }

private:
    bool allowed(const std::vector<std::uint8_t>& list, std::uint8_t option) const;
    // The peer's WILL/WONT for its side (`state` is m_his[option]), or its
    // DO/DONT for ours: one rule, with the verbs of the side.
    void answer(State& state, bool enable, bool agree, std::uint8_t yes, std::uint8_t no, std::uint8_t option,
                std::string& out);

    std::vector<std::uint8_t> m_mineAllowed;
    std::vector<std::uint8_t> m_hisAllowed;
    State m_mine[256] = {};
    State m_his[256] = {};
};

}  // namespace quillon::telnet
