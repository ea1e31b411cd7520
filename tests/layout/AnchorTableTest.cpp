#include "AnchorTable.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(AnchorTableTest, FollowingEdgesComeFromTheLayoutRectangleShifted) {
    const QRect initial(100, 200, 50, 40);  // left 100, top 200, right 149, bottom 239
    // Where an earlier drag (or anything else) left the control.
    const QRect moved(90, 230, 70, 20);
    struct Case {
        const char* name;
        unsigned follows;
        int dx, dy;
        QRect expected;
    };
    const Case cases[] = {
        {"grows in width and height", kRightFollows | kBottomFollows, 100, 50, QRect(90, 230, 160, 60)},
        {"grows in width, follows the bottom edge, keeps its height", kTopFollows | kRightFollows | kBottomFollows,
         100, 50, QRect(90, 250, 160, 40)},
        {"follows the bottom-right corner", kLeftFollows | kTopFollows | kRightFollows | kBottomFollows, 100, 50,
         QRect(200, 250, 50, 40)},
        {"follows the bottom edge only", kTopFollows | kBottomFollows, 100, 50, QRect(90, 250, 70, 40)},
        {"shrinks the other way", kLeftFollows | kTopFollows | kRightFollows | kBottomFollows, -30, -20,
         QRect(70, 180, 50, 40)},
        {"the initial size puts every following edge back", kTopFollows | kRightFollows | kBottomFollows, 0, 0,
         QRect(90, 200, 60, 40)},
    };
    for (const Case& c : cases) EXPECT_EQ(anchoredRect(moved, initial, c.follows, c.dx, c.dy), c.expected) << c.name;
}

TEST(AnchorTableTest, TheClientMinimumLeavesRoomForTheFrame) {
    struct Case {
        const char* name;
        QMargins frame;
        QSize expected;
    };
    const Case cases[] = {
        {"no frame yet", QMargins(), QSize(629, 730)},
        {"borders and a title bar", QMargins(8, 31, 8, 8), QSize(613, 691)},
        {"a frame larger than the minimum", QMargins(400, 400, 400, 400), QSize(0, 0)},
        // What the xcb platform reported once under openbox while the window
        // was being framed: the minimum became 1257 x 1459.
        {"a frame reported mid-reparent as negative", QMargins(-628, -729, 0, 0), QSize(629, 730)},
        {"one negative side counts as none", QMargins(-5, 20, 1, 5), QSize(628, 705)},
    };
    for (const Case& c : cases) EXPECT_EQ(minimumClientSize(c.frame), c.expected) << c.name;
}

}  // namespace
}  // namespace quillon
