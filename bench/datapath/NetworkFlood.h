#pragma once
// A flood through a network port: ser2net on loopback serves the bench's
// pseudo-terminal over RFC 2217, and the program's receive rate is set
// beside socat's, reading the same server in the same run.
namespace quillon::bench {

int networkFlood(int argc, char** argv, int megabytes);

}  // namespace quillon::bench
