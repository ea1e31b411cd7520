#pragma once
// Received bytes cut into text lines for the plot, each with the time its
// first byte was read.
//
// CR, LF and CR LF end a line; a line that arrives in pieces is held until
// its end and keeps its first piece's time, as the receive area's time stamps
// do (RecvStamps.h). A line longer than kMaxLine keeps its first kMaxLine
// bytes: a device that never sends a line break costs bounded memory.
// gap() drops a line that was cut off (a device unplugged, a port closed), so
// no line spans the gap.
//
// Not synchronised; one reader.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

class TextLines {
public:
    using Time = std::chrono::steady_clock::time_point;
    static constexpr std::size_t kMaxLine = std::size_t(1) << 20;

    // Calls onLine(std::string_view line, Time firstByteRead) for every line
    // that `bytes`, read at `read`, ends; empty lines are passed too.
    template <class F>
    void feed(std::string_view bytes, Time read, F&& onLine) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c != '\r' && c != '\n') continue;
            // The LF of a CR LF whose CR ended the line before.
            const bool lfOfCrLf = c == '\n' && i == start && m_afterCR;
            m_afterCR = c == '\r';
            if (lfOfCrLf) {
                start = i + 1;
                continue;
            }
            const std::string_view piece = bytes.substr(start, i - start);
            if (!m_held) {
                onLine(piece.substr(0, kMaxLine), read);
            } else {
                hold(piece, read);
                onLine(std::string_view(m_line), m_first);
                m_line.clear();
                m_held = false;
            }
            start = i + 1;
        }
        if (start < bytes.size()) {
            m_afterCR = false;
            hold(bytes.substr(start), read);
        }
    }

    void gap();
    // The bytes of an unfinished line held.
    std::size_t held() const { return m_line.size(); }

private:
    void hold(std::string_view piece, Time read);

    std::string m_line;
    bool m_held = false;  // a line has started: m_first is its time
    bool m_afterCR = false;
    Time m_first{};
};

}  // namespace quillon
