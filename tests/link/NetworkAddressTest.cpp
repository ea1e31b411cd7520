// Network port addresses as the user types them: what is taken, in which
// full form, and why the rest is not.
#include "NetworkAddress.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillon {

std::ostream& operator<<(std::ostream& os, NetworkAddressProblem p) {
    return os << static_cast<int>(p);
}

namespace {

using P = NetworkAddressProblem;

struct Taken {
    const char* typed;
    const char* full;
    NetworkAddress::Protocol protocol;
    const char* host;
    std::uint16_t port;
};

const Taken kTaken[] = {
    {"rfc2217://127.0.0.1:7000", "rfc2217://127.0.0.1:7000", NetworkAddress::Protocol::Rfc2217, "127.0.0.1", 7000},
    {"tcp://127.0.0.1:7000", "tcp://127.0.0.1:7000", NetworkAddress::Protocol::RawTcp, "127.0.0.1", 7000},
    // No scheme: the protocol of servers that take line settings.
    {"127.0.0.1:7000", "rfc2217://127.0.0.1:7000", NetworkAddress::Protocol::Rfc2217, "127.0.0.1", 7000},
    {"  lab-rack.example:2001 ", "rfc2217://lab-rack.example:2001", NetworkAddress::Protocol::Rfc2217,
     "lab-rack.example", 2001},
    {"RFC2217://Board_7.Lab.:1", "rfc2217://board_7.lab.:1", NetworkAddress::Protocol::Rfc2217, "board_7.lab.", 1},
    {"TCP://[::1]:65535", "tcp://[::1]:65535", NetworkAddress::Protocol::RawTcp, "::1", 65535},
    {"[FE80::1%eth0]:4000", "rfc2217://[fe80::1%eth0]:4000", NetworkAddress::Protocol::Rfc2217, "fe80::1%eth0",
     4000},
    {"localhost:07000", "rfc2217://localhost:7000", NetworkAddress::Protocol::Rfc2217, "localhost", 7000},
    {"tcp://10.0.0.254:23", "tcp://10.0.0.254:23", NetworkAddress::Protocol::RawTcp, "10.0.0.254", 23},
};

TEST(NetworkAddress, TakesEachFormAndWritesItInFull) {
    for (const Taken& t : kTaken) {
        SCOPED_TRACE(t.typed);
        NetworkAddressProblem why = P::Empty;
        const auto address = parseNetworkAddress(t.typed, &why);
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(why, P::None);
        EXPECT_EQ(address->protocol, t.protocol);
        EXPECT_EQ(address->host, t.host);
        EXPECT_EQ(address->port, t.port);
        EXPECT_EQ(address->text(), t.full);
        // The full form reads back as the same address: a remembered entry
        // opens what was chosen.
        EXPECT_EQ(parseNetworkAddress(address->text()), address);
        EXPECT_TRUE(isNetworkPortName(address->text()));
    }
}

struct Refused {
    const char* typed;
    NetworkAddressProblem why;
};

const Refused kRefused[] = {
    {"", P::Empty},
    {"   ", P::Empty},
    {"telnet://host:23", P::UnknownScheme},
    {"ssh://host:22", P::UnknownScheme},
    {"rfc2217://:7000", P::BadHost},
    {"tcp://", P::BadHost},
    {"/dev/ttyUSB0", P::BadHost},
    {"host name:7000", P::BadHost},
    {"host..lab:7000", P::BadHost},
    {".lab:7000", P::BadHost},
    {"a-very-long-label-that-goes-past-sixty-three-characters-of-one-label.lab:1", P::BadHost},
    // Looks like an address, is none: the resolver would take "10.1" as 10.0.0.1.
    {"10.1:7000", P::BadHost},
    {"3000:7000", P::BadHost},
    {"192.168.1.300:7000", P::BadHost},
    {"[::1:7000", P::BadHost},
    {"[not-v6]:7000", P::BadHost},
    {"[::1]x:7000", P::BadHost},
    {"[fe80::1%]:7000", P::BadHost},
    {"::1:7000", P::UnbracketedIpv6},
    {"fe80::1:7000", P::UnbracketedIpv6},
    {"host", P::NoPort},
    {"host:", P::NoPort},
    {"[::1]", P::NoPort},
    {"tcp://[::1]:", P::NoPort},
    {"host:0", P::BadPort},
    {"host:65536", P::BadPort},
    {"host:123456", P::BadPort},
    {"host:+80", P::BadPort},
    {"host:80/", P::BadPort},
    {"host:8o", P::BadPort},
};

TEST(NetworkAddress, RefusesWithTheReasonTheDialogShows) {
    for (const Refused& r : kRefused) {
        SCOPED_TRACE(r.typed);
        NetworkAddressProblem why = P::None;
        EXPECT_FALSE(parseNetworkAddress(r.typed, &why).has_value());
        EXPECT_EQ(why, r.why);
        EXPECT_FALSE(parseNetworkAddress(r.typed).has_value()) << "without a place for the reason";
    }
}

TEST(NetworkAddress, NetworkPortNamesAreTheFullFormsOnly) {
    EXPECT_TRUE(isNetworkPortName("rfc2217://h:1"));
    EXPECT_TRUE(isNetworkPortName("tcp://[::1]:1"));
    EXPECT_FALSE(isNetworkPortName("ttyUSB0"));
    EXPECT_FALSE(isNetworkPortName("h:1"));
    EXPECT_FALSE(isNetworkPortName("RFC2217://h:1")) << "the list shows the full form, in lower case";
    EXPECT_FALSE(isNetworkPortName("tcp:/h:1"));
}

}  // namespace
}  // namespace quillon
