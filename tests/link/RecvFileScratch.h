#pragma once
// A scratch directory for receive file tests, removed with its files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quillon::test {

class RecvFileScratch {
public:
    RecvFileScratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillon-recv-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
        m_dir = pattern;
    }
    ~RecvFileScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    RecvFileScratch(const RecvFileScratch&) = delete;
    RecvFileScratch& operator=(const RecvFileScratch&) = delete;

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path m_dir;
};

}  // namespace quillon::test
