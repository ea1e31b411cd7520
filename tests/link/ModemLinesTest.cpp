// The rule that tells a ring from the driver's RI count where the two reads
// around it do not show it.
#include "ModemLines.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quillon {
namespace {

TEST(ModemLines, ARingIsUnseenWhenTheCountMovedMoreThanTheReadsDiffer) {
    struct Case {
        const char* name;
        std::uint32_t before, now;
        bool riBefore, riNow;
        bool unseen;
    };
    const Case cases[] = {
        {"nothing counted", 7, 7, false, false, false},
        {"8250: trailing edge counted, RI off in both reads", 7, 8, false, false, true},
        {"8250: RI read on before, its trailing edge counted", 7, 8, true, false, false},
        {"both edges counted, the leading one read", 7, 8, false, true, false},
        {"both edges counted, the trailing one read", 8, 9, true, false, false},
        {"a whole ring between two reads", 7, 9, false, false, true},
        {"a ring and the next one's leading edge", 7, 10, false, true, true},
        {"the count wraps", 0xffffffffu, 0, false, false, true},
        {"RI read on twice, nothing counted", 7, 7, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ringUnseen(c.before, c.now, c.riBefore, c.riNow), c.unseen) << c.name;
}

}  // namespace
}  // namespace quillon
