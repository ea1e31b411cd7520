#pragma once
// Cuts a stream of received bytes into frames ("按帧显示"), by a silence
// between reads, by end bytes, or by both, whichever comes first.
//
// The silence is measured between the times the bytes were read from the
// port (the receive worker's reads), never between the times they are shown:
// the display runs at its own pace and would merge frames that a device sent
// apart. A read can only tell when it returned, so bytes of one read are one
// piece: a terminal device returns within about 1 ms of the bytes arriving, a
// USB adapter when its latency timer runs out (16 ms by default on the common
// chips), which is the finest silence such a port can show.
//
// A frame never waits for more than one silence after its last byte: the
// owner asks for deadline() and calls idle() when it passes, whether or not
// bytes come. A frame that reaches kMaxFrame bytes is cut there and marked as
// cut, so a stream without silences or end bytes still moves.
//
// One owner thread; no shared state.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct FrameRules {
    // No silence cut when zero.
    std::chrono::microseconds silence{0};
    // No end cut when empty.
    std::string endBytes;
};

struct Frame {
    std::string bytes;
    // When the read that brought the first byte returned.
    std::chrono::steady_clock::time_point firstAt{};
    std::chrono::system_clock::time_point firstWall{};
    // Ended by the kMaxFrame limit, not by a silence or end bytes.
    bool cut = false;
};

// Modbus RTU's silence: 3.5 character times at `baud` with `bitsPerByte` bits
// on the line for each byte (start, data, parity, stop), and at least 2 ms,
// below which a read's own timing means nothing. A baud rate of 0 gives 2 ms.
std::chrono::microseconds defaultSilence(std::uint32_t baud, double bitsPerByte);

class FrameCutter {
public:
    static constexpr std::size_t kMaxFrame = 4096;

    explicit FrameCutter(FrameRules rules = {});

    const FrameRules& rules() const { return m_rules; }
    // Takes new rules; what is pending stays pending.
    void setRules(FrameRules rules);

    // The bytes of one read that returned at `at` (`wall` on the wall clock).
    // A silence since the last read ends the frame pending first. Appends
    // the frames that end to `out`.
    void feed(std::string_view bytes, std::chrono::steady_clock::time_point at,
              std::chrono::system_clock::time_point wall, std::vector<Frame>& out);
    // Time has come to `now` without bytes: ends the frame pending if its
    // silence has passed.
    void idle(std::chrono::steady_clock::time_point now, std::vector<Frame>& out);
    // Ends the frame pending at once (the port closes, frames are switched off).
    void flush(std::vector<Frame>& out);

    bool pending() const { return !m_frame.bytes.empty(); }
    // When the frame pending ends by silence, if it does.
    std::optional<std::chrono::steady_clock::time_point> deadline() const;

private:
    void endFrame(std::vector<Frame>& out, bool cut);

    FrameRules m_rules;
    Frame m_frame;
    std::chrono::steady_clock::time_point m_lastAt{};
};

}  // namespace quillon
