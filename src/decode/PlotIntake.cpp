/*
 * Passes each read through line splitting and number parsing into the sample store, adding a row
 * only for lines that gave numbers.
 */
#include "PlotIntake.h"

namespace quillon {

void PlotIntake::take(std::string_view bytes, std::chrono::steady_clock::time_point read, std::uint64_t opening,
                      TextEncoding encoding, std::vector<std::string>& refused) {
    if (opening != m_opening) {
        m_opening = opening;
        m_lines.gap();
    }
    m_lines.feed(bytes, read, [&](std::string_view line, std::chrono::steady_clock::time_point first) {
        // The parsed names point into line, so they are used before this callback returns.
        m_numbers.clear();
        parseLineNumbers(line, m_numbers);
        if (!m_numbers.empty()) m_samples.addLine(first, m_numbers, encoding, refused);
    });
}

void PlotIntake::clear() {
    m_lines.gap();
    m_samples.clear();
}

}  // namespace quillon
