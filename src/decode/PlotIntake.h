#pragma once
// The plot's way in: the port's reads become lines (TextLines), lines become
// numbers (LineNumbers.h), numbers become samples (PlotSamples). Reads from
// another opening of the port than the last start afresh: a line cut off by
// an unplug or a close never joins the next opening's first line.
//
// Not synchronised: the window thread owns it.
#include "LineNumbers.h"
#include "PlotSamples.h"
#include "TextEncoding.h"
#include "TextLines.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class PlotIntake {
public:
    explicit PlotIntake(std::size_t perSeries = PlotSamples::kMaxPerSeries) : m_samples(perSeries) {}

    // Takes one read; names refused as beyond the series' limit are appended
    // to `refused` the first time they come.
    void take(std::string_view bytes, std::chrono::steady_clock::time_point read, std::uint64_t opening,
              TextEncoding encoding, std::vector<std::string>& refused);
    // Starts over: no samples, and no line held.
    void clear();

    const PlotSamples& samples() const { return m_samples; }

private:
    TextLines m_lines;
    PlotSamples m_samples;
    std::uint64_t m_opening = 0;
    std::vector<LineNumber> m_numbers;
};

}  // namespace quillon
