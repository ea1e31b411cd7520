#pragma once
// A TCP connection to a network serial port's server: the name resolved, the
// connection made within a limit, and the socket tuned for a serial line.
//
// Each returns 0 or the errno of the refusal, in the terms the window shows
// for an opening: ENOENT for a name that does not resolve, ECONNREFUSED when
// nothing listens, ETIMEDOUT when no answer came within the limit,
// EHOSTUNREACH when no route leads there (ENETUNREACH is said the same way),
// ECANCELED when the caller gave up.
#include <chrono>
#include <cstdint>
#include <string>

namespace quillon {

class WakeSignal;

// Resolves `host` (a name or a numeric address) and connects to `port`,
// trying each address the resolver gives in turn, all within `limit`; the
// socket comes back connected, non-blocking, close-on-exec and tuned
// (tuneConnection), or -1 with `error` set. A raised `cancel` ends the
// attempt at once (it stays raised). The resolver cannot be interrupted, so
// a name is resolved on a thread of its own, which is let go when the
// attempt ends first and finishes by itself.
int connectTcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds limit, WakeSignal& cancel,
               int& error);

// getaddrinfo's refusal as the errno above: every way of "no such name"
// (including a name server that could not be asked) is ENOENT.
int resolveError(int gaiError, int systemError);

// A dead peer (a server switched off, a cable pulled: nothing answers any
// more, not even with a reset) must be noticed within 15 s, as an unplugged
// adapter is at once. Idle, keepalive probes start after kKeepIdle and
// every kKeepInterval, and kKeepCount unanswered ones end the connection;
// with data in flight, TCP_USER_TIMEOUT ends it once data has waited
// kUserTimeout for its acknowledgement (and, set with keepalive, it also
// bounds the probes). Nagle's delay is off: a keystroke or a settings frame
// goes at once.
inline constexpr int kKeepIdleSeconds = 5;
inline constexpr int kKeepIntervalSeconds = 3;
inline constexpr int kKeepCount = 3;
inline constexpr std::chrono::milliseconds kUserTimeout{14000};

int tuneConnection(int fd);

}  // namespace quillon
