// What a device prints, as the plot reads it: any bytes cut into lines, the
// numbers of each line, kept as samples. Nothing a device sends may crash the
// reader, give a value that is not finite, or make a line grow without bound;
// a stream read in two pieces gives what it gives in one.
#include "FuzzCheck.h"
#include "LineNumbers.h"
#include "PlotSamples.h"
#include "TextLines.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace quillon;
using Clock = std::chrono::steady_clock;

struct Read {
    std::vector<std::string> lines;
    std::vector<std::vector<LineNumber>> numbers;
};

void take(TextLines& cutter, std::string_view bytes, Clock::time_point at, Read& read) {
    cutter.feed(bytes, at, [&](std::string_view line, Clock::time_point) {
        FUZZ_CHECK(line.size() <= TextLines::kMaxLine);
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
        read.lines.emplace_back(line);
    });
    FUZZ_CHECK(cutter.held() <= TextLines::kMaxLine);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = data[0] % (raw.size() + 1);

    TextLines whole;
    Read one;
    take(whole, raw, Clock::time_point{}, one);
    TextLines split;
    Read two;
    take(split, raw.substr(0, cut), Clock::time_point{}, two);
    take(split, raw.substr(cut), Clock::time_point{}, two);
    FUZZ_CHECK(one.lines == two.lines);
    FUZZ_CHECK(whole.held() == split.held());

    PlotSamples samples(64);
    std::vector<std::string> refused;
    for (const std::string& line : one.lines) {
        std::vector<LineNumber> numbers;
        parseLineNumbers(line, numbers);
        int place = 0;
        for (const LineNumber& n : numbers) {
            FUZZ_CHECK(std::isfinite(n.value));
            if (n.name.empty()) {
                // Places rise; nan and inf leave gaps.
                FUZZ_CHECK(n.position > place);
                place = n.position;
            } else {
                FUZZ_CHECK(n.position == 0);
                // A name lies within the line and holds no separator.
                FUZZ_CHECK(n.name.data() >= line.data() && n.name.data() + n.name.size() <= line.data() + line.size());
                FUZZ_CHECK(n.name.find_first_of(" ,;:=\t") == std::string_view::npos);
            }
        }
        samples.addLine(Clock::time_point{}, numbers, data[0] & 1 ? TextEncoding::Utf8 : TextEncoding::Gbk, refused);
    }
    FUZZ_CHECK(samples.series().size() <= PlotSamples::kMaxSeries);
    for (const PlotSamples::Series& s : samples.series()) FUZZ_CHECK(s.samples.size() <= 64);
    (void)samples.csv();
    return 0;
}
