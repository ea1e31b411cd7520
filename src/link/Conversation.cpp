#include "Conversation.h"

#include <utility>

namespace quillon {

void ConversationSettings::set(ConversationRules rules) {
    std::lock_guard lock(m_lock);
    m_rules = std::move(rules);
    m_version.fetch_add(1);
}

bool ConversationSettings::changedSince(std::uint64_t& version, ConversationRules& out) const {
    if (m_version.load() == version) return false;
    std::lock_guard lock(m_lock);
    out = m_rules;
    version = m_version.load();
    return true;
}

bool ReplyPost::push(Clock::time_point due, std::string bytes) {
    std::lock_guard lock(m_lock);
    return m_queue.push(due, std::move(bytes));
}

std::optional<std::string> ReplyPost::popDue(Clock::time_point now) {
    std::lock_guard lock(m_lock);
    return m_queue.popDue(now);
}

std::optional<ReplyPost::Clock::time_point> ReplyPost::nextDue() const {
    std::lock_guard lock(m_lock);
    return m_queue.nextDue();
}

void ReplyPost::clear() {
    std::lock_guard lock(m_lock);
    m_queue.clear();
}

}  // namespace quillon
