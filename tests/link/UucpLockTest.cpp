// UUCP lock files without a device: the file name a port's path gives, and
// the PID as other programs write it and as we read it.
#include "UucpLock.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

struct NameCase {
    const char* what;
    const char* devicePath;
    const char* lockName;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what;
}

class LockName : public ::testing::TestWithParam<NameCase> {};

// A name without a slash cannot lead out of the folder it is appended to, whatever the device path
// contains.
TEST_P(LockName, StaysInTheLockFolder) {
    const std::string name = uucpLockName(GetParam().devicePath);
    EXPECT_EQ(name, GetParam().lockName);
    EXPECT_EQ(name.find('/'), std::string::npos);
}

// A leading /dev/ is dropped and each slash left becomes an underscore: /dev/pts/3 gives pts_3
// after the LCK.. prefix. A /dev/ further inside the path does not count, so there only the last
// component is used. An empty result means that the path names no port.
INSTANTIATE_TEST_SUITE_P(
    Table, LockName,
    ::testing::Values(NameCase{"serial port", "/dev/ttyUSB0", "LCK..ttyUSB0"},
                      NameCase{"virtual port", "/dev/ttyV0", "LCK..ttyV0"},
                      NameCase{"pseudo-terminal in a subfolder of /dev", "/dev/pts/3", "LCK..pts_3"},
                      NameCase{"port outside /dev: its last component", "/tmp/ports/dev/ttyV0", "LCK..ttyV0"},
                      NameCase{"parent references stay in the name", "/dev/../etc/passwd", "LCK...._etc_passwd"},
                      NameCase{"no name after /dev/", "/dev/", ""},
                      NameCase{"a folder", "/dev/pts/", ""}));

struct PidCase {
    const char* what;
    // A std::string, not a C string like the other fields, because the binary case contains null
    // bytes.
    std::string content;
    pid_t pid;
};

void PrintTo(const PidCase& c, std::ostream* os) {
    *os << c.what;
}

class LockPid : public ::testing::TestWithParam<PidCase> {};

TEST_P(LockPid, IsReadLeniently) {
    EXPECT_EQ(uucpLockPid(GetParam().content), GetParam().pid);
}

// Zero stands for "no usable PID". Blanks may surround the digits and text may follow after a
// blank, but a letter directly after them makes the content unusable. 2147483647 is the largest
// pid_t, so one more must give 0 and not wrap to a negative number.
INSTANTIATE_TEST_SUITE_P(
    Table, LockPid,
    ::testing::Values(PidCase{"ten characters right-aligned and a line break", "      4321\n", 4321},
                      PidCase{"digits alone", "4321", 4321},
                      PidCase{"digits and a line break", "4321\n", 4321},
                      PidCase{"leading zeros", "0000004321\n", 4321},
                      PidCase{"tab before, CR LF after", "\t4321\r\n", 4321},
                      PidCase{"words after a blank", "4321 term user\n", 4321},
                      PidCase{"largest PID", "2147483647\n", 2147483647},
                      PidCase{"empty: not written yet", "", 0},
                      PidCase{"blanks only", "   \n", 0},
                      PidCase{"zero would name our process group", "0\n", 0},
                      PidCase{"a sign would name every process", "-1\n", 0},
                      PidCase{"plus sign", "+4321\n", 0},
                      PidCase{"beyond a PID", "2147483648\n", 0},
                      PidCase{"far beyond", "99999999999999999999\n", 0},
                      PidCase{"letters after the digits", "4321abc\n", 0},
                      PidCase{"binary PID", std::string("\xe1\x10\x00\x00", 4), 0}));

// The number is padded on the left to ten characters: 4321 gets six blanks, while 2147483647 fills
// the width by itself.
TEST(LockContent, IsTenCharactersAndALineBreakAndReadsBack) {
    EXPECT_EQ(uucpLockContent(4321), "      4321\n");
    EXPECT_EQ(uucpLockContent(2147483647), "2147483647\n");
    EXPECT_EQ(uucpLockPid(uucpLockContent(4321)), 4321);
}

}  // namespace
}  // namespace quillon
