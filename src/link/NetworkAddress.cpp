#include "NetworkAddress.h"

#include <arpa/inet.h>
#include <cctype>

namespace quillon {
namespace {

constexpr std::string_view kRfc2217Scheme = "rfc2217://";
constexpr std::string_view kTcpScheme = "tcp://";

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != prefix[i]) return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool isIpv4(const std::string& text) {
    in_addr a{};
    return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}

// An IPv6 address, with a zone ("fe80::1%eth0") for a link-local one;
// inet_pton takes no zone, the resolver does.
bool isIpv6(std::string_view text) {
    const std::size_t percent = text.find('%');
    std::string address(text.substr(0, percent));
    if (percent != std::string_view::npos) {
        const std::string_view zone = text.substr(percent + 1);
        if (zone.empty()) return false;
        for (char c : zone)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    }
    in6_addr a{};
    return ::inet_pton(AF_INET6, address.c_str(), &a) == 1;
}

// A host name as the resolver takes it: labels of letters, digits, '-' and
// '_' (some local names carry one), 1 to 63 each, separated by dots, one
// trailing dot allowed, at most 253 in all. One that looks like an address
// (its last label all digits: no top-level name is) must be a whole IPv4
// address: the resolver would read "10.1" or "3000" as one, and connect
// somewhere the user did not mean.
bool isHostName(std::string_view name) {
    if (name.empty() || name.size() > 254) return false;
    if (name.back() == '.') name.remove_suffix(1);
    if (name.empty() || name.size() > 253) return false;
    std::size_t label = 0;
    bool lastLabelDigits = true;
    for (char c : name) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
            lastLabelDigits = true;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '_') return false;
        if (++label > 63) return false;
        if (!std::isdigit(u)) lastLabelDigits = false;
    }
    if (label == 0) return false;
    return !lastLabelDigits || isIpv4(std::string(name));
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<NetworkAddress> refuse(NetworkAddressProblem problem, NetworkAddressProblem* why) {
    if (why) *why = problem;
    return std::nullopt;
}

}  // namespace

std::string NetworkAddress::text() const {
    std::string out(protocol == Protocol::Rfc2217 ? kRfc2217Scheme : kTcpScheme);
    if (host.find(':') != std::string::npos) out += '[' + host + ']';
    else out += host;
    out += ':';
    out += std::to_string(port);
    return out;
}

std::optional<NetworkAddress> parseNetworkAddress(std::string_view typed, NetworkAddressProblem* why) {
    using P = NetworkAddressProblem;
    std::string_view rest = trimmed(typed);
    if (rest.empty()) return refuse(P::Empty, why);

    NetworkAddress address;
    if (startsWithNoCase(rest, kRfc2217Scheme)) {
        rest.remove_prefix(kRfc2217Scheme.size());
    } else if (startsWithNoCase(rest, kTcpScheme)) {
        address.protocol = NetworkAddress::Protocol::RawTcp;
        rest.remove_prefix(kTcpScheme.size());
    } else if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
        return refuse(P::UnknownScheme, why);
    }

    std::string_view host;
    std::string_view portText;
    bool hasPort = false;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return refuse(P::BadHost, why);
        host = rest.substr(1, close - 1);
        if (!isIpv6(host)) return refuse(P::BadHost, why);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return refuse(P::BadHost, why);
            hasPort = true;
            portText = after.substr(1);
        }
        // The address in lower case, so one address is one entry; the zone
        // names an interface, whose name is kept as it is.
        const std::size_t percent = host.find('%');
        for (char c : host.substr(0, percent)) address.host += lower(c);
        if (percent != std::string_view::npos) address.host += host.substr(percent);
    } else {
        const std::size_t colon = rest.rfind(':');
        if (colon != std::string_view::npos && rest.find(':') != colon) {
            // More than one colon: an IPv6 address without its brackets.
            return refuse(isIpv6(rest) || isIpv6(rest.substr(0, colon)) ? P::UnbracketedIpv6 : P::BadHost, why);
        }
        host = rest.substr(0, colon);
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = rest.substr(colon + 1);
        }
        if (!isHostName(host)) return refuse(P::BadHost, why);
        for (char c : host) address.host += lower(c);
    }
    if (!hasPort || portText.empty()) return refuse(P::NoPort, why);
    const std::optional<std::uint16_t> port = parsePort(portText);
    if (!port) return refuse(P::BadPort, why);
    address.port = *port;
    if (why) *why = P::None;
    return address;
}

bool isNetworkPortName(std::string_view name) {
    return name.starts_with(kRfc2217Scheme) || name.starts_with(kTcpScheme);
}

}  // namespace quillon
