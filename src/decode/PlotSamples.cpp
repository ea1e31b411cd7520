/*
 * Keeps values in one deque per series, each sample pointing to a shared row by number, and writes
 * the kept rows out as CSV. addLine finds or opens a series for each number through seriesFor,
 * starts at most one row per line, and has trimRows remove old rows that no series needs. Row
 * numbers grow until clear, and m_firstRow maps them to places in m_rowTimes, so the two must
 * change together.
 */
#include "PlotSamples.h"

#include "Cp936.h"
#include "Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace quillon {
namespace {

// Refused names remembered so that each is said once; past this many, a
// device inventing names keeps no more of them and nothing more is said.
constexpr std::size_t kMaxRefusedKept = 64;

void appendValue(std::string& out, double value) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // and 32 bytes hold it.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error == std::errc{}) out.append(buffer, end);
}

// Quotes a field only when it needs it, doubling inner quotes: a"b is written as "a""b".
void appendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string nameToUtf8(std::string_view bytes, TextEncoding encoding) {
    std::string out;
    if (encoding == TextEncoding::Utf8) {
        while (!bytes.empty()) {
            const Utf8Char ch = utf8CharAt(bytes);
            // Length 0 means no character starts here; one byte must still be removed or the loop
            // would not end.
            if (ch.length == 0) {
                appendUtf8(out, 0xFFFD);
                bytes.remove_prefix(1);
            } else {
                out.append(bytes.substr(0, ch.length));
                bytes.remove_prefix(ch.length);
            }
        }
        return out;
    }
    const std::u16string units = decodeCp936(bytes);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A half
            // without its partner becomes U+FFFD below.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        appendUtf8(out, code);
    }
    return out;
}

// A limit of 0 is raised to 1, so a series never loses the sample just added.
PlotSamples::PlotSamples(std::size_t perSeries) : m_perSeries(std::max<std::size_t>(perSeries, 1)) {}

PlotSamples::Series* PlotSamples::seriesFor(const LineNumber& number, TextEncoding encoding,
                                            std::vector<std::string>& refused) {
    std::string key;
    if (number.name.empty()) {
        key = '\x01' + std::to_string(number.position);
    } else {
        // The key is the bytes as received, so one Chinese name sent first in GBK and then in
        // UTF-8 opens two series.
        key.assign(number.name);
    }
    if (const auto found = m_index.find(key); found != m_index.end()) return &m_series[found->second];
    const std::string name =
        number.name.empty() ? std::to_string(number.position) : nameToUtf8(number.name, encoding);
    if (m_series.size() >= kMaxSeries) {
        if (m_refused.size() < kMaxRefusedKept && m_refused.emplace(key, true).second) refused.push_back(name);
        return nullptr;
    }
    m_index.emplace(std::move(key), m_series.size());
    m_series.push_back(Series{name, {}});
    // A later push_back can move the series, so this pointer is good only until the next call;
    // addLine asks again for each number.
    return &m_series.back();
}

void PlotSamples::addLine(std::chrono::steady_clock::time_point read, const std::vector<LineNumber>& numbers,
                          TextEncoding encoding, std::vector<std::string>& refused) {
    bool rowStarted = false;
    for (const LineNumber& number : numbers) {
        Series* series = seriesFor(number, encoding, refused);
        if (!series) continue;
        // The row starts with the first number that has a series, so a line of refused names alone
        // leaves no row, origin or version change.
        if (!rowStarted) {
            rowStarted = true;
            if (!m_haveOrigin) {
                m_haveOrigin = true;
                m_origin = read;
            }
            // With no times kept, the front of m_rowTimes will be the row about to be added.
            if (m_rowTimes.empty()) m_firstRow = m_nextRow;
            m_rowTimes.push_back(std::chrono::duration<double>(read - m_origin).count());
            ++m_nextRow;
        }
        // A name given twice in one line: its last value stands.
        if (!series->samples.empty() && series->samples.back().row == m_nextRow - 1) {
            series->samples.back().value = number.value;
            continue;
        }
        series->samples.push_back({number.value, m_nextRow - 1});
        if (series->samples.size() > m_perSeries) {
            series->samples.pop_front();
            ++m_dropped;
        }
    }
    if (!rowStarted) return;
    ++m_version;
    // Until a sample has been dropped, each row still holds one, so the scan can be skipped.
    if (m_dropped > 0) trimRows();
}

void PlotSamples::trimRows() {
    // Rows rise within a series, so its front sample is its oldest. With a limit of 2, a series
    // seen in rows 0, 1 and 2 holds 1 and 2, yet row 0 stays while another series has a sample
    // there.
    std::uint64_t oldest = m_nextRow;
    for (const Series& s : m_series)
        if (!s.samples.empty()) oldest = std::min(oldest, s.samples.front().row);
    while (m_firstRow < oldest && !m_rowTimes.empty()) {
        m_rowTimes.pop_front();
        ++m_firstRow;
    }
}

void PlotSamples::clear() {
    m_series.clear();
    m_index.clear();
    m_refused.clear();
    m_rowTimes.clear();
    m_firstRow = m_nextRow = 0;
    m_haveOrigin = false;
    m_dropped = 0;
    // Raised, not reset, so that whoever compares versions notices the clear.
    ++m_version;
}

std::string PlotSamples::csv() const {
    std::string out = "time_s";
    for (const Series& s : m_series) {
        out += ',';
        appendCsvField(out, s.name);
    }
    out += '\n';
    // next[k] is the first sample of series k not yet written. Rows and samples both rise, so one
    // pass is enough, provided m_firstRow is not past a front sample.
    std::vector<std::size_t> next(m_series.size(), 0);
    for (std::uint64_t row = m_firstRow; row < m_nextRow; ++row) {
        bool any = false;
        for (std::size_t k = 0; k < m_series.size(); ++k) {
            const auto& samples = m_series[k].samples;
            if (next[k] < samples.size() && samples[next[k]].row == row) any = true;
        }
        // trimRows removes rows only from the front, so a row further on can have lost all its
        // samples.
        if (!any) continue;
        char time[40];
        std::snprintf(time, sizeof time, "%.3f", rowTime(row));
        out += time;
        for (std::size_t k = 0; k < m_series.size(); ++k) {
            out += ',';
            const auto& samples = m_series[k].samples;
            if (next[k] < samples.size() && samples[next[k]].row == row) appendValue(out, samples[next[k]++].value);
        }
        out += '\n';
    }
    return out;
}

}  // namespace quillon
