#pragma once
// The address of a network serial port as the user types it, and the full
// form the port list shows and the program remembers.
//
// Accepted: `rfc2217://HOST:PORT` (Telnet COM Port Control, RFC 2217),
// `tcp://HOST:PORT` (a raw byte pipe) and `HOST:PORT`, which means RFC 2217,
// the protocol of the servers that change a device's line settings. HOST is a
// name, an IPv4 address, or an IPv6 address in brackets (`[::1]`, with a
// zone after `%` for a link-local one); PORT is 1 to 65535. Spaces around the
// whole are ignored, the scheme is taken in any case, and names are kept in
// lower case (the resolver ignores case), so one server is one entry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

struct NetworkAddress {
    enum class Protocol { Rfc2217, RawTcp };
    Protocol protocol = Protocol::Rfc2217;
    // A name, an IPv4 address, or an IPv6 address without brackets.
    std::string host;
    std::uint16_t port = 0;

    // The full form: "rfc2217://127.0.0.1:7000", "tcp://[::1]:7000".
    std::string text() const;
    bool operator==(const NetworkAddress&) const = default;
};

// Why a typed address was not taken, for the sentence the dialog shows.
enum class NetworkAddressProblem {
    None,
    Empty,            // nothing typed
    UnknownScheme,    // "telnet://...", "ssh://..."
    BadHost,          // empty, or characters no name or address has
    UnbracketedIpv6,  // "::1:7000": the port cannot be told from the address
    NoPort,           // "host", "host:"
    BadPort,          // not a number from 1 to 65535
};

std::optional<NetworkAddress> parseNetworkAddress(std::string_view typed, NetworkAddressProblem* why = nullptr);

// A port name in the full form of a network address: it begins with
// "rfc2217://" or "tcp://". The port list tells network ports from the
// machine's by this.
bool isNetworkPortName(std::string_view name);

}  // namespace quillon
