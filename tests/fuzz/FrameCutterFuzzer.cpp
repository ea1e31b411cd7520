// Framing over any bytes, end bytes and read splits taken from the input:
// every byte comes out once and in order, no frame is longer than the limit,
// only a frame of exactly the limit is marked as cut, a frame that is not
// the last ends with the end bytes or is cut, and the same stream read in
// one piece gives the same frames.
#include "FrameCutter.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    if (size < 2) return 0;
    // First byte: end byte count (0 to 3); then the end bytes; then the
    // split lengths are drawn from the stream's own bytes.
    const std::size_t endCount = data[0] % 4;
    if (size < 1 + endCount) return 0;
    const std::string endBytes(reinterpret_cast<const char*>(data + 1), endCount);
    const std::string stream(reinterpret_cast<const char*>(data + 1 + endCount), size - 1 - endCount);
    const FrameRules rules{{}, endBytes};
    const std::chrono::steady_clock::time_point t{};

    std::vector<Frame> whole;
    FrameCutter one(rules);
    one.feed(stream, t, {}, whole);
    one.flush(whole);

    std::vector<Frame> split;
    FrameCutter many(rules);
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t piece = 1 + static_cast<std::uint8_t>(stream[at]) % 37;
        many.feed(std::string_view(stream).substr(at, piece), t, {}, split);
        at += piece;
    }
    many.flush(split);

    FUZZ_CHECK(whole.size() == split.size());
    std::string joined;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const Frame& f = whole[i];
        FUZZ_CHECK(f.bytes == split[i].bytes && f.cut == split[i].cut);
        FUZZ_CHECK(!f.bytes.empty() && f.bytes.size() <= FrameCutter::kMaxFrame);
        FUZZ_CHECK(!f.cut || f.bytes.size() == FrameCutter::kMaxFrame);
        if (i + 1 < whole.size())
            FUZZ_CHECK(f.cut || (!endBytes.empty() && f.bytes.size() >= endBytes.size() &&
                                 f.bytes.compare(f.bytes.size() - endBytes.size(), endBytes.size(), endBytes) == 0));
        joined += f.bytes;
    }
    FUZZ_CHECK(joined == stream);
    return 0;
}
