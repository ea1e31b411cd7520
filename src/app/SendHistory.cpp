#include "SendHistory.h"

#include <algorithm>
#include <utility>

namespace quillon {

bool SendHistory::record(SentMessage message) {
    m_walk = -1;
    if (!m_messages.empty() && m_messages.front() == message) return false;
    const auto repeat = std::find(m_messages.begin(), m_messages.end(), message);
    if (repeat != m_messages.end()) m_messages.erase(repeat);
    m_messages.insert(m_messages.begin(), std::move(message));
    if (m_messages.size() > kKept) m_messages.resize(kKept);
    return true;
}

void SendHistory::assign(std::vector<SentMessage> messages) {
    m_walk = -1;
    m_messages.clear();
    for (SentMessage& m : messages) {
        if (m_messages.size() == kKept) break;
        if (std::find(m_messages.begin(), m_messages.end(), m) == m_messages.end()) m_messages.push_back(std::move(m));
    }
}

void SendHistory::clear() {
    m_walk = -1;
    m_messages.clear();
}

const SentMessage* SendHistory::older() {
    if (m_walk + 1 >= static_cast<long>(m_messages.size())) return nullptr;
    return &m_messages[static_cast<std::size_t>(++m_walk)];
}

const SentMessage* SendHistory::newer() {
    if (m_walk <= 0) return nullptr;
    return &m_messages[static_cast<std::size_t>(--m_walk)];
}

const SentMessage* SendHistory::recall(std::size_t index) {
    if (index >= m_messages.size()) return nullptr;
    m_walk = static_cast<long>(index);
    return &m_messages[index];
}

}  // namespace quillon
