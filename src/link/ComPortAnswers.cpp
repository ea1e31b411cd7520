#include "ComPortAnswers.h"

namespace quillon {

void ComPortAnswers::asked(NetworkSetting setting, std::uint32_t value, Clock::time_point now) {
    Awaited& a = m_awaited[static_cast<std::size_t>(setting)];
    ++a.outstanding;
    a.asked = value;
    a.due = now + m_within;
}

void ComPortAnswers::answered(NetworkSetting setting) {
    Awaited& a = m_awaited[static_cast<std::size_t>(setting)];
    if (a.outstanding > 0) --a.outstanding;
}

std::vector<ComPortAnswers::Overdue> ComPortAnswers::takeOverdue(Clock::time_point now) {
    std::vector<Overdue> overdue;
    for (std::size_t i = 0; i < kSettings; ++i) {
        Awaited& a = m_awaited[i];
        if (a.outstanding == 0 || now < a.due) continue;
        overdue.push_back({static_cast<NetworkSetting>(i), a.asked});
        a.outstanding = 0;
    }
    return overdue;
}

std::optional<ComPortAnswers::Clock::time_point> ComPortAnswers::nextDue() const {
    std::optional<Clock::time_point> next;
    for (const Awaited& a : m_awaited)
        if (a.outstanding > 0 && (!next || a.due < *next)) next = a.due;
    return next;
}

bool ComPortAnswers::awaiting(NetworkSetting setting) const {
    return m_awaited[static_cast<std::size_t>(setting)].outstanding > 0;
}

}  // namespace quillon
