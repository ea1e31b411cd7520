// The receive file: open, truncate, close, failures kept and reported once,
// and writes racing a close.
#include "RecvFile.h"
#include "RecvFileScratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

namespace quillon {
namespace {

using test::RecvFileScratch;

TEST(RecvFile, CreatesEmptiesAndStopsTakingBytesWhenClosed) {
    RecvFileScratch scratch;
    const std::string path = scratch.path("recv.txt");
    RecvFile file;
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.write("before"), 0);

    ASSERT_EQ(file.open(path), 0);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.write("OK\r\n"), 0);
    EXPECT_EQ(file.close(), 0);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.write("after"), 0);
    EXPECT_EQ(RecvFileScratch::contents(path), "OK\r\n");

    ASSERT_EQ(file.open(path), 0);
    EXPECT_EQ(RecvFileScratch::contents(path), "") << "choosing the file again empties it";
}

TEST(RecvFile, OpeningAnotherFileClosesTheFirst) {
    RecvFileScratch scratch;
    RecvFile file;
    ASSERT_EQ(file.open(scratch.path("a")), 0);
    file.write("a");
    ASSERT_EQ(file.open(scratch.path("b")), 0);
    file.write("b");
    EXPECT_EQ(RecvFileScratch::contents(scratch.path("a")), "a");
    EXPECT_EQ(RecvFileScratch::contents(scratch.path("b")), "b");
}

TEST(RecvFile, RefusedOpenReportsErrno) {
    RecvFileScratch scratch;
    RecvFile file;
    EXPECT_EQ(file.open(scratch.path("missing/recv.txt")), ENOENT);
    EXPECT_FALSE(file.isOpen());
}

// A full disk: the first failure is returned once and kept; the file then
// takes nothing more, so it never holds a gap, until it is opened again.
TEST(RecvFile, FailedWriteIsReportedOnceAndStopsTheFile) {
    RecvFile file;
    ASSERT_EQ(file.open("/dev/full"), 0);
    EXPECT_EQ(file.write("A"), ENOSPC);
    EXPECT_EQ(file.write("B"), 0);
    EXPECT_EQ(file.error(), ENOSPC);
    EXPECT_TRUE(file.isOpen());

    RecvFileScratch scratch;
    ASSERT_EQ(file.open(scratch.path("fresh")), 0);
    EXPECT_EQ(file.error(), 0);
    EXPECT_EQ(file.write("C"), 0);
    EXPECT_EQ(RecvFileScratch::contents(scratch.path("fresh")), "C");
}

// Two workers write while the window thread switches files: every file holds
// whole writes only, and nothing lands after its close.
TEST(RecvFile, WritesRacingOpenAndCloseLandWhole) {
    RecvFileScratch scratch;
    RecvFile file;
    ASSERT_EQ(file.open(scratch.path("0")), 0);
    std::atomic<bool> done{false};
    const std::string chunk(1000, 'w');
    auto writer = [&] {
        while (!done.load()) file.write(chunk);
    };
    std::thread first(writer);
    std::thread second(writer);
    constexpr int kFiles = 20;
    for (int i = 1; i < kFiles; ++i) {
        std::this_thread::yield();
        ASSERT_EQ(file.open(scratch.path(std::to_string(i))), 0);
    }
    file.close();
    done.store(true);
    first.join();
    second.join();
    for (int i = 0; i < kFiles; ++i) {
        const std::size_t size = RecvFileScratch::contents(scratch.path(std::to_string(i))).size();
        EXPECT_EQ(size % chunk.size(), 0u) << "file " << i << " holds " << size << " bytes";
    }
}

}  // namespace
}  // namespace quillon
