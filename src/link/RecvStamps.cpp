#include "RecvStamps.h"

#include <cstdio>
#include <ctime>

namespace quillon {
namespace {

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// The state after `text` (not empty), whatever came before: only its last
// byte decides. An LF that completes a CR LF leaves the line start as the CR
// did.
void followLastByte(RecvLineState& state, std::string_view text) {
    const char last = text.back();
    state.lineStart = isLineBreak(last);
    state.afterCR = last == '\r';
}

}  // namespace

std::string recvStampText(std::chrono::system_clock::time_point wall) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(wall.time_since_epoch());
    // Whole seconds and milliseconds, rounded down also before 1970.
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    if (seconds > sinceEpoch) seconds -= std::chrono::seconds(1);
    const auto millis = (sinceEpoch - seconds).count();
    const std::time_t t = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::snprintf(text, sizeof text, "[%02d:%02d:%02d.%03d] ", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

std::string_view stampRecvText(RecvLineState& state, std::string_view text, RecvAppend how,
                               const RecvReadTime* read, bool stamps, std::string& stamped) {
    if (text.empty()) return text;
    const std::optional<std::chrono::steady_clock::time_point> lastRead = state.lastRead;
    const std::optional<RecvAppend> lastHow = state.lastReadHow;
    if (read) {
        state.lastRead = read->at;
        state.lastReadHow = how;
    }
    if (!stamps || !read || how == RecvAppend::LineBreak) {
        followLastByte(state, text);
        return text;
    }

    stamped.clear();
    const bool switched = lastHow && *lastHow != how;
    if (how == RecvAppend::Hex) {
        // Hex byte text holds no line break: the whole read is one group.
        const bool quietBefore = !lastRead || read->at - *lastRead >= kHexQuiet;
        if (!state.lineStart && !quietBefore && !switched) {
            followLastByte(state, text);
            return text;
        }
        stamped.reserve(text.size() + 20);
        if (!state.lineStart) stamped += "\r\n";
        stamped += recvStampText(read->wall);
        stamped += text;
        followLastByte(state, text);
        return stamped;
    }

    // Text: a stamp before every byte that starts a line. All of them were
    // read at once, so they share one stamp. After hex byte text the line
    // is ended first, so the read's first byte starts one.
    std::string stamp;
    std::size_t copied = 0;
    if (switched && !state.lineStart) {
        stamped += "\r\n";
        state.lineStart = true;
        state.afterCR = false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && state.afterCR) {
            // The LF of a CR LF: the line break it completes started no line.
            state.afterCR = false;
            continue;
        }
        if (state.lineStart) {
            if (stamp.empty()) {
                stamp = recvStampText(read->wall);
                stamped.reserve(text.size() + 4 * stamp.size());
            }
            stamped.append(text, copied, i - copied);
            stamped += stamp;
            copied = i;
        }
        state.lineStart = isLineBreak(c);
        state.afterCR = c == '\r';
    }
    if (stamped.empty()) return text;
    stamped.append(text, copied, text.size() - copied);
    return stamped;
}

}  // namespace quillon
