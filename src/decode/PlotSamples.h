#pragma once
// The samples the plot keeps: up to kMaxSeries series, each named by the
// line's name for it or by its place among the line's unnamed numbers
// ("1", "2", ...), in the order the series first appeared.
//
// Each line that gave numbers is one row: its time (seconds since the first
// row since the last clear) and a value for each series it named. A series
// keeps its newest `perSeries` samples; older ones go and are counted in
// dropped(). A row is kept while a series still holds a sample of it.
//
// Names are kept as UTF-8, decoded once from the encoding the line came in.
//
// Not synchronised: the window thread owns it.
#include "LineNumbers.h"
#include "TextEncoding.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillon {

class PlotSamples {
public:
    static constexpr std::size_t kMaxSeries = 16;
    static constexpr std::size_t kMaxPerSeries = 1'000'000;

    struct Sample {
        double value = 0;
        std::uint64_t row = 0;
    };
    struct Series {
        std::string name;  // UTF-8
        std::deque<Sample> samples;
    };

    explicit PlotSamples(std::size_t perSeries = kMaxPerSeries);

    // Adds the numbers of one line whose first byte was read at `read`.
    // A name that would be series kMaxSeries + 1 or later is skipped, and
    // appended to `refused` (UTF-8) the first time it comes.
    void addLine(std::chrono::steady_clock::time_point read, const std::vector<LineNumber>& numbers,
                 TextEncoding encoding, std::vector<std::string>& refused);
    void clear();

    const std::vector<Series>& series() const { return m_series; }
    // Seconds since the first row.
    double rowTime(std::uint64_t row) const { return m_rowTimes[static_cast<std::size_t>(row - m_firstRow)]; }
    double sampleTime(const Sample& s) const { return rowTime(s.row); }
    // Samples dropped as the oldest of a full series, since the last clear.
    std::uint64_t dropped() const { return m_dropped; }
    // Changes with every sample added and every clear.
    std::uint64_t version() const { return m_version; }

    // The rows as CSV: "time_s,<names...>" and one line per row kept, time in
    // seconds with millisecond resolution, empty cells for series the row did
    // not name; lines end with LF.
    std::string csv() const;

private:
    Series* seriesFor(const LineNumber& number, TextEncoding encoding, std::vector<std::string>& refused);
    void trimRows();

    std::size_t m_perSeries;
    std::vector<Series> m_series;
    // A series' key: the name's bytes, or "\x01" and the place for an
    // unnamed number (no name starts with a control byte).
    std::unordered_map<std::string, std::size_t> m_index;
    std::unordered_map<std::string, bool> m_refused;
    std::deque<double> m_rowTimes;
    std::uint64_t m_firstRow = 0;  // the row m_rowTimes.front() is
    std::uint64_t m_nextRow = 0;
    bool m_haveOrigin = false;
    std::chrono::steady_clock::time_point m_origin{};
    std::uint64_t m_dropped = 0;
    std::uint64_t m_version = 0;
};

// `bytes` in `encoding` as UTF-8; what is no character becomes U+FFFD.
std::string nameToUtf8(std::string_view bytes, TextEncoding encoding);

}  // namespace quillon
