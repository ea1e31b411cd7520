#include "TelnetCodec.h"

#include <algorithm>
#include <cstring>

namespace quillon::telnet {

void appendEscaped(std::string& out, std::string_view bytes) {
    for (;;) {
        const void* iac = std::memchr(bytes.data(), kIac, bytes.size());
        if (!iac) {
            out.append(bytes);
            return;
        }
        const auto run = static_cast<std::size_t>(static_cast<const char*>(iac) - bytes.data()) + 1;
        out.append(bytes.substr(0, run));
        out.push_back(static_cast<char>(kIac));
        bytes.remove_prefix(run);
    }
}

std::string optionFrame(std::uint8_t verb, std::uint8_t option) {
    return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

std::string subnegotiationFrame(std::uint8_t option, std::string_view value) {
    std::string out{static_cast<char>(kIac), static_cast<char>(kSb)};
    appendEscaped(out, std::string_view(reinterpret_cast<const char*>(&option), 1));
    appendEscaped(out, value);
    out.push_back(static_cast<char>(kIac));
    out.push_back(static_cast<char>(kSe));
    return out;
}

void TelnetParser::feed(std::string_view raw, std::string& data, std::vector<TelnetEvent>& events) {
    std::size_t i = 0;
    while (i < raw.size()) {
        if (m_state == State::Data) {
            // Runs of data are copied whole: the common case by far.
            const void* iac = std::memchr(raw.data() + i, kIac, raw.size() - i);
            const std::size_t end = iac ? static_cast<std::size_t>(static_cast<const char*>(iac) - raw.data())
                                        : raw.size();
            data.append(raw.substr(i, end - i));
            if (!iac) return;
            i = end + 1;
            m_state = State::Iac;
            continue;
        }
        const auto byte = static_cast<std::uint8_t>(raw[i++]);
        switch (m_state) {
        case State::Data:
            break;
        case State::Iac:
            if (byte == kIac) {
                data.push_back(static_cast<char>(kIac));
                m_state = State::Data;
            } else if (byte == kSb) {
                m_state = State::SbOption;
            } else if (byte >= kWill && byte <= kDont) {
                m_verb = byte;
                m_state = State::Verb;
            } else {
                if (byte != kSe) events.push_back({TelnetEvent::Kind::Command, byte, 0, {}});
                m_state = State::Data;
            }
            break;
        case State::Verb:
            events.push_back({TelnetEvent::Kind::Option, m_verb, byte, {}});
            m_state = State::Data;
            break;
        case State::SbOption:
            m_sbOption = byte;
            m_sb.clear();
            m_sbOverflow = false;
            m_state = State::Sb;
            break;
        case State::Sb:
            if (byte == kIac) {
                m_state = State::SbIac;
            } else if (m_sb.size() < kMaxSubnegotiation) {
                m_sb.push_back(static_cast<char>(byte));
            } else {
                m_sbOverflow = true;
            }
            break;
        case State::SbIac:
            if (byte == kIac) {
                if (m_sb.size() < kMaxSubnegotiation) m_sb.push_back(static_cast<char>(kIac));
                else m_sbOverflow = true;
                m_state = State::Sb;
            } else if (byte == kSe) {
                if (!m_sbOverflow) events.push_back({TelnetEvent::Kind::Subnegotiation, 0, m_sbOption, m_sb});
                m_sb.clear();
                m_state = State::Data;
            } else {
                // The peer never closed its subnegotiation: drop it, and let
                // this IAC begin the command it does begin.
                m_sb.clear();
                m_state = State::Iac;
                --i;
            }
            break;
        }
    }
}

TelnetOptions::TelnetOptions(std::vector<std::uint8_t> mine, std::vector<std::uint8_t> his)
    : m_mineAllowed(std::move(mine)), m_hisAllowed(std::move(his)) {}

bool TelnetOptions::allowed(const std::vector<std::uint8_t>& list, std::uint8_t option) const {
    return std::find(list.begin(), list.end(), option) != list.end();
}

void TelnetOptions::askMine(std::uint8_t option, std::string& out) {
    if (m_mine[option] != State::No) return;
    m_mine[option] = State::WantYes;
    out += optionFrame(kWill, option);
}

void TelnetOptions::askHis(std::uint8_t option, std::string& out) {
    if (m_his[option] != State::No) return;
    m_his[option] = State::WantYes;
    out += optionFrame(kDo, option);
}

void TelnetOptions::received(std::uint8_t verb, std::uint8_t option, std::string& out) {
    switch (verb) {
    case kWill:
        answer(m_his[option], true, allowed(m_hisAllowed, option), kDo, kDont, option, out);
        break;
    case kWont:
        answer(m_his[option], false, false, kDo, kDont, option, out);
        break;
    case kDo:
        answer(m_mine[option], true, allowed(m_mineAllowed, option), kWill, kWont, option, out);
        break;
    case kDont:
        answer(m_mine[option], false, false, kWill, kWont, option, out);
        break;
    default:
        break;
    }
}

void TelnetOptions::answer(State& state, bool enable, bool agree, std::uint8_t yes, std::uint8_t no,
                           std::uint8_t option, std::string& out) {
    if (enable) {
        switch (state) {
        case State::No:
            // The peer asks: agree or refuse, once per request.
            if (agree) {
                state = State::Yes;
                out += optionFrame(yes, option);
            } else {
                out += optionFrame(no, option);
            }
            break;
        case State::Yes:
            break;
        case State::WantYes:
            // The answer to our own request: not answered again.
            state = State::Yes;
            break;
        }
    } else {
        switch (state) {
        case State::No:
            break;
        case State::Yes:
            // The peer turns it off: acknowledged once.
            state = State::No;
            out += optionFrame(no, option);
            break;
        case State::WantYes:
            // Our request refused.
            state = State::No;
            break;
        }
    }
}

}  // namespace quillon::telnet
