#pragma once
// The bytes a flooding device sends, the same every run: printable text with
// CR LF every 64 bytes (text display), or bytes of every value (hex display).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quillon::bench {

class FloodData {
public:
    explicit FloodData(bool binary) : m_binary(binary) {}
    // The next n bytes of the stream.
    std::string next(std::size_t n);

private:
    std::uint32_t random();

    bool m_binary;
    std::uint32_t m_state = 0x2545F491u;
    std::size_t m_position = 0;
};

// FNV-1a, 64 bits, continued over several pieces.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ull);
// The FNV-1a hash and the size of what the receive file holds once the
// first `total` bytes of the stream were received: the bytes themselves in
// text display, their hex byte text in hex display.
std::pair<std::uint64_t, std::size_t> expectedReceiveFile(std::size_t total, bool binary);
// The FNV-1a hash and the size of a file's content.
std::pair<std::uint64_t, std::size_t> fileContent(const std::string& path);

}  // namespace quillon::bench
