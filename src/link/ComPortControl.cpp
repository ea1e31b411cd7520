#include "ComPortControl.h"

#include "TelnetCodec.h"

namespace quillon::rfc2217 {

std::uint8_t wireParity(std::uint8_t parity) {
    return static_cast<std::uint8_t>(parity + 1);
}

std::optional<std::uint8_t> parityFromWire(std::uint8_t wire) {
    if (wire < 1 || wire > 5) return std::nullopt;
    return static_cast<std::uint8_t>(wire - 1);
}

std::uint8_t wireStopSize(std::uint8_t stopBits) {
    switch (stopBits) {
    case kStopOneAndHalf:
        return 3;
    case kStopTwo:
        return 2;
    default:
        return 1;
    }
}

std::optional<std::uint8_t> stopBitsFromWire(std::uint8_t wire) {
    switch (wire) {
    case 1:
        return kStopOne;
    case 2:
        return kStopTwo;
    case 3:
        return kStopOneAndHalf;
    default:
        return std::nullopt;
    }
}

std::string commandFrame(std::uint8_t command, std::string_view value) {
    std::string payload(1, static_cast<char>(command));
    payload.append(value);
    return telnet::subnegotiationFrame(telnet::kOptionComPort, payload);
}

std::string setBaudRateFrame(std::uint32_t baudRate) {
    const char value[4] = {static_cast<char>(baudRate >> 24), static_cast<char>(baudRate >> 16),
                           static_cast<char>(baudRate >> 8), static_cast<char>(baudRate)};
    return commandFrame(kSetBaudRate, std::string_view(value, 4));
}

std::string setDataSizeFrame(std::uint8_t byteSize) {
    const char value = static_cast<char>(byteSize);
    return commandFrame(kSetDataSize, std::string_view(&value, 1));
}

std::string setParityFrame(std::uint8_t parity) {
    const char value = static_cast<char>(wireParity(parity));
    return commandFrame(kSetParity, std::string_view(&value, 1));
}

std::string setStopSizeFrame(std::uint8_t stopBits) {
    const char value = static_cast<char>(wireStopSize(stopBits));
    return commandFrame(kSetStopSize, std::string_view(&value, 1));
}

std::string setControlFrame(std::uint8_t control) {
    const char value = static_cast<char>(control);
    return commandFrame(kSetControl, std::string_view(&value, 1));
}

std::string setModemStateMaskFrame(std::uint8_t mask) {
    const char value = static_cast<char>(mask);
    return commandFrame(kSetModemStateMask, std::string_view(&value, 1));
}

std::uint8_t controlFor(NetworkSetting setting, bool on) {
    switch (setting) {
    case NetworkSetting::Dtr:
        return on ? kControlDtrOn : kControlDtrOff;
    case NetworkSetting::Rts:
        return on ? kControlRtsOn : kControlRtsOff;
    default:
        return on ? kControlBreakOn : kControlBreakOff;
    }
}

ServerWord readServerWord(std::string_view payload) {
    ServerWord word;
    if (payload.size() < 2) return word;
    const auto command = static_cast<std::uint8_t>(payload[0]);
    const std::string_view value = payload.substr(1);
    const auto first = static_cast<std::uint8_t>(value[0]);
    auto confirmed = [&word](NetworkSetting setting, std::uint32_t v) {
        word.kind = ServerWord::Kind::Confirmed;
        word.setting = setting;
        word.value = v;
        return word;
    };
    switch (command) {
    case kSetBaudRate + kServerOffset:
        // Four bytes; a shorter value is the one-byte index of a dialect
        // this client never asks for.
        if (value.size() != 4) return word;
        return confirmed(NetworkSetting::BaudRate, std::uint32_t{first} << 24 |
                                                       std::uint32_t{static_cast<std::uint8_t>(value[1])} << 16 |
                                                       std::uint32_t{static_cast<std::uint8_t>(value[2])} << 8 |
                                                       std::uint32_t{static_cast<std::uint8_t>(value[3])});
    case kSetDataSize + kServerOffset:
        return confirmed(NetworkSetting::DataBits, first);
    case kSetParity + kServerOffset: {
        const std::optional<std::uint8_t> parity = parityFromWire(first);
        return confirmed(NetworkSetting::Parity, parity ? std::uint32_t{*parity} : kUnknownAnswer);
    }
    case kSetStopSize + kServerOffset: {
        const std::optional<std::uint8_t> stop = stopBitsFromWire(first);
        return confirmed(NetworkSetting::StopBits, stop ? std::uint32_t{*stop} : kUnknownAnswer);
    }
    case kSetControl + kServerOffset:
        switch (first) {
        case kControlBreakOn:
        case kControlBreakOff:
            return confirmed(NetworkSetting::Break, first == kControlBreakOn);
        case kControlDtrOn:
        case kControlDtrOff:
            return confirmed(NetworkSetting::Dtr, first == kControlDtrOn);
        case kControlRtsOn:
        case kControlRtsOff:
            return confirmed(NetworkSetting::Rts, first == kControlRtsOn);
        default:
            return word;
        }
    case kNotifyModemState + kServerOffset:
        word.kind = ServerWord::Kind::ModemState;
        word.modemState = first;
        return word;
    default:
        return word;
    }
}

}  // namespace quillon::rfc2217
