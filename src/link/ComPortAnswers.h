#pragma once
// Which settings still await the server's answer, and since when.
//
// Nothing waits for an answer: a setting is asked, and the server's answer,
// whenever it comes, says the value in use. One that has not come within the
// limit is reported once as unconfirmed, with the value asked, and is no
// longer awaited; an answer that comes later is still the value in use.
//
// Asks of one setting are answered in order, one answer each, so they are
// counted: a setting asked twice is awaited until its second answer, and its
// limit runs from the newer ask (the one whose value matters). An answer
// nobody awaits (a server that also answers another client's ask, or a late
// one) changes nothing here.
//
// Pure: the caller gives the time, so a table of cases shows the rule.
// Not thread-safe; the device holds it under its own lock.
#include "ComPortControl.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillon {

class ComPortAnswers {
public:
    using Clock = std::chrono::steady_clock;

    struct Overdue {
        NetworkSetting setting;
        std::uint32_t asked;
        bool operator==(const Overdue&) const = default;
    };

    explicit ComPortAnswers(std::chrono::milliseconds within) : m_within(within) {}

    void asked(NetworkSetting setting, std::uint32_t value, Clock::time_point now);
    void answered(NetworkSetting setting);
    // The settings whose answer is overdue at `now`, no longer awaited after.
    std::vector<Overdue> takeOverdue(Clock::time_point now);
    // When the next answer falls due; nullopt while none is awaited.
    std::optional<Clock::time_point> nextDue() const;
    bool awaiting(NetworkSetting setting) const;

private:
    struct Awaited {
        unsigned outstanding = 0;
        std::uint32_t asked = 0;
        Clock::time_point due{};
    };
    static constexpr std::size_t kSettings = 7;

    const std::chrono::milliseconds m_within;
    std::array<Awaited, kSettings> m_awaited{};
};

}  // namespace quillon
