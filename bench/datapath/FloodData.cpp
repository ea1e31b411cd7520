#include "FloodData.h"

#include "HexText.h"

#include <fstream>
#include <vector>

namespace quillon::bench {

std::uint32_t FloodData::random() {
    // xorshift32: cheap, and the same on both sides of the pseudo-terminal.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

std::string FloodData::next(std::size_t n) {
    std::string out(n, '\0');
    for (char& c : out) {
        if (m_binary) {
            c = static_cast<char>(random() & 0xFF);
        } else {
            const std::size_t column = m_position % 64;
            c = column == 62 ? '\r' : column == 63 ? '\n' : static_cast<char>(0x20 + random() % 95);
        }
        ++m_position;
    }
    return out;
}

std::pair<std::uint64_t, std::size_t> expectedReceiveFile(std::size_t total, bool binary) {
    FloodData data(binary);
    const std::string all = data.next(total);
    const std::string shown = binary ? toHexText(all) : all;
    return {fnv1a(shown), shown.size()};
}

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::pair<std::uint64_t, std::size_t> fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::uint64_t hash = fnv1a({});
    std::size_t size = 0;
    std::vector<char> buf(1 << 20);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        hash = fnv1a(std::string_view(buf.data(), got), hash);
        size += got;
    }
    return {hash, size};
}

}  // namespace quillon::bench
