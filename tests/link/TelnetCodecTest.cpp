// The Telnet byte layer: escaping, the parser fed every way a stream can be
// split into reads, and the option negotiation between two parties.
#include "TelnetCodec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quillon::telnet {

std::ostream& operator<<(std::ostream& os, const TelnetEvent& e) {
    return os << "{kind " << static_cast<int>(e.kind) << ", code " << int(e.code) << ", option " << int(e.option)
              << ", payload " << ::testing::PrintToString(e.payload) << "}";
}

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TelnetEvent option(int verb, int opt) {
    return {TelnetEvent::Kind::Option, static_cast<std::uint8_t>(verb), static_cast<std::uint8_t>(opt), {}};
}

TelnetEvent sub(int opt, std::string payload) {
    return {TelnetEvent::Kind::Subnegotiation, 0, static_cast<std::uint8_t>(opt), std::move(payload)};
}

TelnetEvent command(int code) {
    return {TelnetEvent::Kind::Command, static_cast<std::uint8_t>(code), 0, {}};
}

TEST(TelnetEscape, DoublesEveryFFAndNothingElse) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    all += bytes({0xFF, 0xFF, 0xFF, '\r', 0, '\r', '\n'});
    std::string escaped;
    appendEscaped(escaped, all);
    std::string expected;
    for (char c : all) {
        expected.push_back(c);
        if (static_cast<unsigned char>(c) == 0xFF) expected.push_back(c);
    }
    EXPECT_EQ(escaped, expected);

    // And the parser gives back exactly what was escaped.
    TelnetParser parser;
    std::string data;
    std::vector<TelnetEvent> events;
    parser.feed(escaped, data, events);
    EXPECT_EQ(data, all);
    EXPECT_TRUE(events.empty());
}

TEST(TelnetEscape, FramesCarryTheirValueEscaped) {
    EXPECT_EQ(optionFrame(kWill, kOptionComPort), bytes({0xFF, 0xFB, 44}));
    // A modem-state mask of 255: the one case every session has.
    EXPECT_EQ(subnegotiationFrame(kOptionComPort, bytes({11, 0xFF})),
              bytes({0xFF, 0xFA, 0x2C, 0x0B, 0xFF, 0xFF, 0xFF, 0xF0}));
    EXPECT_EQ(subnegotiationFrame(kOptionComPort, bytes({1, 0, 0, 1, 0xFF})),
              bytes({0xFF, 0xFA, 44, 1, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xF0}));
}

struct Stream {
    const char* name;
    std::string raw;
    std::string data;
    std::vector<TelnetEvent> events;
};

std::vector<Stream> streams() {
    return {
        {"plain data with CR, LF and NUL untouched", bytes({'a', '\r', 0, '\n', 'b', '\r'}),
         bytes({'a', '\r', 0, '\n', 'b', '\r'}), {}},
        {"doubled FF is one data byte; a run of them", bytes({1, 0xFF, 0xFF, 2, 0xFF, 0xFF, 0xFF, 0xFF, 3}),
         bytes({1, 0xFF, 2, 0xFF, 0xFF, 3}), {}},
        {"ser2net's opening negotiation",
         bytes({0xFF, 0xFB, 3, 0xFF, 0xFD, 3, 0xFF, 0xFB, 1, 0xFF, 0xFE, 1, 0xFF, 0xFD, 0, 0xFF, 0xFB, 0, 0xFF, 0xFD,
                44}),
         "",
         {option(kWill, 3), option(kDo, 3), option(kWill, 1), option(kDont, 1), option(kDo, 0), option(kWill, 0),
          option(kDo, 44)}},
        {"negotiation between data", bytes({'x', 0xFF, 0xFD, 44, 'y'}), "xy", {option(kDo, 44)}},
        {"a subnegotiation with a doubled FF in its value, then data",
         bytes({0xFF, 0xFA, 44, 107, 0xFF, 0xFF, 0xFF, 0xF0, 'z'}), "z", {sub(44, bytes({107, 0xFF}))}},
        {"a baud answer with FF in it", bytes({0xFF, 0xFA, 44, 101, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xF0}), "",
         {sub(44, bytes({101, 0, 0, 1, 0xFF}))}},
        {"an empty subnegotiation", bytes({0xFF, 0xFA, 44, 0xFF, 0xF0}), "", {sub(44, "")}},
        {"other commands are reported, NOP and BREAK; a stray SE is not",
         bytes({'a', 0xFF, 0xF1, 0xFF, 0xF3, 0xFF, 0xF0, 'b'}), "ab", {command(0xF1), command(0xF3)}},
        {"a subnegotiation cut short by a command is dropped; the command stands",
         bytes({0xFF, 0xFA, 44, 107, 0x30, 0xFF, 0xFB, 3, 'q'}), "q", {option(kWill, 3)}},
        {"data and frames interleaved", bytes({0xFF, 0xFF, 0xFF, 0xFA, 44, 107, 0x10, 0xFF, 0xF0, 0xFF, 0xFF}),
         bytes({0xFF, 0xFF}), {sub(44, bytes({107, 0x10}))}},
    };
}

// Feeds `raw` cut at the given positions.
void feedCut(TelnetParser& parser, const std::string& raw, const std::vector<std::size_t>& cuts, std::string& data,
             std::vector<TelnetEvent>& events) {
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        parser.feed(std::string_view(raw).substr(from, cut - from), data, events);
        from = cut;
    }
    parser.feed(std::string_view(raw).substr(from), data, events);
}

TEST(TelnetParser, DecodesEachStreamHoweverItIsSplitIntoReads) {
    for (const Stream& s : streams()) {
        SCOPED_TRACE(s.name);
        // Whole, at every single split, at every pair of splits, and byte by byte.
        std::vector<std::vector<std::size_t>> splits{{}};
        for (std::size_t i = 0; i <= s.raw.size(); ++i) {
            splits.push_back({i});
            for (std::size_t j = i; j <= s.raw.size(); ++j) splits.push_back({i, j});
        }
        std::vector<std::size_t> every;
        for (std::size_t i = 1; i < s.raw.size(); ++i) every.push_back(i);
        splits.push_back(every);
        for (const auto& cuts : splits) {
            TelnetParser parser;
            std::string data;
            std::vector<TelnetEvent> events;
            feedCut(parser, s.raw, cuts, data, events);
            ASSERT_EQ(data, s.data) << "cut at " << ::testing::PrintToString(cuts);
            ASSERT_EQ(events, s.events) << "cut at " << ::testing::PrintToString(cuts);
        }
    }
}

TEST(TelnetParser, StateCarriesOverBetweenStreams) {
    // An IAC as the last byte of one read and its partner as the first of
    // the next, for every byte that can follow an IAC.
    for (int second = 0; second < 256; ++second) {
        TelnetParser parser;
        std::string data;
        std::vector<TelnetEvent> events;
        parser.feed(bytes({'a', 0xFF}), data, events);
        ASSERT_EQ(data, "a");
        ASSERT_TRUE(events.empty());
        parser.feed(bytes({second, 7, 'b'}), data, events);
        if (second == 0xFF) {
            EXPECT_EQ(data, bytes({'a', 0xFF, 7, 'b'}));
        } else if (second >= kWill && second <= kDont) {
            EXPECT_EQ(data, "ab") << second;
            EXPECT_EQ(events, std::vector{option(second, 7)});
        } else if (second == kSb) {
            // Still inside the subnegotiation: nothing more is data.
            EXPECT_EQ(data, "a");
            EXPECT_TRUE(events.empty());
        } else {
            EXPECT_EQ(data, bytes({'a', 7, 'b'})) << second;
        }
    }
}

TEST(TelnetParser, AnEndlessSubnegotiationCostsBoundedMemoryAndIsDropped) {
    TelnetParser parser;
    std::string data;
    std::vector<TelnetEvent> events;
    parser.feed(bytes({0xFF, 0xFA, 44}), data, events);
    const std::string filler(TelnetParser::kMaxSubnegotiation * 4, 'x');
    parser.feed(filler, data, events);
    parser.feed(bytes({0xFF, 0xF0, 'd', 0xFF, 0xFA, 44, 107, 1, 0xFF, 0xF0}), data, events);
    EXPECT_EQ(data, "d");
    EXPECT_EQ(events, std::vector{sub(44, bytes({107, 1}))}) << "the overlong one dropped, the next one whole";
}

// Two parties negotiating through each other: what one sends, the other
// receives, until nothing more is sent.
struct Talk {
    TelnetOptions& a;
    TelnetOptions& b;
    int frames = 0;

    void deliver(TelnetOptions& to, std::string wire, std::string& reply) {
        TelnetParser parser;
        std::string data;
        std::vector<TelnetEvent> events;
        parser.feed(wire, data, events);
        for (const TelnetEvent& e : events) {
            ++frames;
            to.received(e.code, e.option, reply);
        }
    }
    void run(std::string fromA, std::string fromB) {
        for (int round = 0; round < 20 && !(fromA.empty() && fromB.empty()); ++round) {
            std::string toA, toB;
            deliver(b, std::move(fromA), toA);
            deliver(a, std::move(fromB), toB);
            fromA = std::move(toB);
            fromB = std::move(toA);
        }
        ASSERT_TRUE(fromA.empty() && fromB.empty()) << "still negotiating after 20 rounds: a loop";
    }
};

TEST(TelnetOptions, ClientAndServerAgreeWithoutLooping) {
    // The client as the device has it; a server that offers what ser2net
    // does and also asks to echo and to use COM-PORT itself.
    TelnetOptions client({kOptionBinary, kOptionSuppressGoAhead, kOptionComPort},
                         {kOptionBinary, kOptionSuppressGoAhead});
    TelnetOptions server({kOptionSuppressGoAhead, kOptionEcho, kOptionBinary, kOptionComPort},
                         {kOptionSuppressGoAhead, kOptionBinary, kOptionComPort});
    std::string fromClient, fromServer;
    client.askMine(kOptionBinary, fromClient);
    client.askHis(kOptionBinary, fromClient);
    client.askMine(kOptionSuppressGoAhead, fromClient);
    client.askHis(kOptionSuppressGoAhead, fromClient);
    client.askMine(kOptionComPort, fromClient);
    server.askMine(kOptionSuppressGoAhead, fromServer);
    server.askHis(kOptionSuppressGoAhead, fromServer);
    server.askMine(kOptionEcho, fromServer);
    server.askHis(kOptionBinary, fromServer);
    server.askMine(kOptionBinary, fromServer);
    server.askHis(kOptionComPort, fromServer);
    server.askMine(kOptionComPort, fromServer);
    Talk talk{client, server};
    talk.run(fromClient, fromServer);

    using S = TelnetOptions::State;
    EXPECT_EQ(client.mine(kOptionBinary), S::Yes);
    EXPECT_EQ(client.his(kOptionBinary), S::Yes);
    EXPECT_EQ(client.mine(kOptionSuppressGoAhead), S::Yes);
    EXPECT_EQ(client.his(kOptionSuppressGoAhead), S::Yes);
    EXPECT_EQ(client.mine(kOptionComPort), S::Yes);
    EXPECT_EQ(client.his(kOptionComPort), S::No) << "the server's own COM-PORT offer refused";
    EXPECT_EQ(client.his(kOptionEcho), S::No) << "a serial line is not echoed by its server";
    EXPECT_EQ(server.mine(kOptionEcho), S::No);
    EXPECT_EQ(server.mine(kOptionComPort), S::No);
    // Twelve requests crossed; each is answered at most once.
    EXPECT_LE(talk.frames, 12 + 12);
}

struct Exchange {
    const char* name;
    // The state of our side (true) or his, as set up first.
    bool mine;
    TelnetOptions::State before;
    int verb;
    bool allowed;
    std::string answer;
    TelnetOptions::State after;
};

TEST(TelnetOptions, AnswersOnlyWhatChangesTheState) {
    using S = TelnetOptions::State;
    const int opt = 5;
    const Exchange table[] = {
        {"he offers, we agree", false, S::No, kWill, true, bytes({0xFF, kDo, opt}), S::Yes},
        {"he offers, we refuse", false, S::No, kWill, false, bytes({0xFF, kDont, opt}), S::No},
        {"he repeats an offer already taken", false, S::Yes, kWill, true, "", S::Yes},
        {"he answers our DO", false, S::WantYes, kWill, true, "", S::Yes},
        {"he refuses our DO", false, S::WantYes, kWont, true, "", S::No},
        {"he turns it off", false, S::Yes, kWont, true, bytes({0xFF, kDont, opt}), S::No},
        {"he says WONT of what is off", false, S::No, kWont, true, "", S::No},
        {"he asks us, we agree", true, S::No, kDo, true, bytes({0xFF, kWill, opt}), S::Yes},
        {"he asks us, we refuse", true, S::No, kDo, false, bytes({0xFF, kWont, opt}), S::No},
        {"he answers our WILL", true, S::WantYes, kDo, true, "", S::Yes},
        {"he refuses our WILL", true, S::WantYes, kDont, true, "", S::No},
        {"he asks us to stop", true, S::Yes, kDont, true, bytes({0xFF, kWont, opt}), S::No},
        {"he repeats DO of what is on", true, S::Yes, kDo, true, "", S::Yes},
    };
    for (const Exchange& x : table) {
        SCOPED_TRACE(x.name);
        std::vector<std::uint8_t> allowed;
        if (x.allowed) allowed.push_back(opt);
        TelnetOptions o(x.mine ? allowed : std::vector<std::uint8_t>{}, x.mine ? std::vector<std::uint8_t>{} : allowed);
        // Reach the state before: ask (WantYes), then have it answered (Yes).
        std::string ignored;
        if (x.before != S::No) {
            if (x.mine) o.askMine(opt, ignored);
            else o.askHis(opt, ignored);
        }
        if (x.before == S::Yes) o.received(x.mine ? kDo : kWill, opt, ignored);
        ASSERT_EQ(x.mine ? o.mine(opt) : o.his(opt), x.before);
        std::string answer;
        o.received(static_cast<std::uint8_t>(x.verb), opt, answer);
        EXPECT_EQ(answer, x.answer);
        EXPECT_EQ(x.mine ? o.mine(opt) : o.his(opt), x.after);
    }
}

}  // namespace
}  // namespace quillon::telnet
