// The line-control group in the corner under the send settings: inside its
// frame, clear of every other control at the start size, at the template's
// own size and enlarged, left where the template put it, and reached by Tab
// right after the send settings.
#include "DialogBuilder.h"
#include "MainWindowTestSupport.h"
#include "WaitFor.h"

#include <QGroupBox>
#include <QTest>
#include <functional>
#include <map>

namespace quillon::test {
namespace {

const int kGroup = 1069;
const int kMembers[] = {1070, 1071, 1072, 1073, 1074, 1075, 1076};

class LineGroupLayoutTest : public MainWindowTest {
protected:
    void SetUp() override {
        create();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    bool isMember(const QWidget* w) const {
        for (int id : kMembers)
            if (w == item(id)) return true;
        return w == item(kGroup);
    }
    // Every visible control of the window that is not of the group, where
    // it is now: `place` may put the moving ones elsewhere.
    std::vector<std::pair<QString, QRect>> others(const std::function<QRect(const QWidget*)>& place) const {
        std::vector<std::pair<QString, QRect>> all;
        for (const QWidget* w : dlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!w->isWindow() && w->isVisible() && !isMember(w)) all.emplace_back(w->objectName(), place(w));
        return all;
    }
    // Pairs that overlap: the group's frame against the others, the members
    // against each other and against the frame's outside.
    QStringList overlaps(const std::function<QRect(const QWidget*)>& place) const {
        QStringList found;
        const QRect frame = item(kGroup)->geometry();
        for (const auto& [name, rect] : others(place))
            if (frame.intersects(rect)) found << QStringLiteral("group/") + name;
        for (int a : kMembers) {
            const QRect r = item(a)->geometry();
            if (!frame.contains(r)) found << QString::number(a) + QStringLiteral(" outside the group");
            for (int b : kMembers)
                if (a < b && r.intersects(item(b)->geometry())) found << QStringLiteral("%1/%2").arg(a).arg(b);
        }
        return found;
    }
};

TEST_F(LineGroupLayoutTest, NothingOverlapsAtTheStartSizeTheTemplateSizeOrEnlarged) {
    const auto now = [](const QWidget* w) { return w->geometry(); };
    EXPECT_EQ(overlaps(now), QStringList()) << "start size";

    // The window's minimum may exceed the template's size; the moving
    // controls' layout rectangles are where they stand at the template's.
    const LayoutRects initial = dlg->m_layout.m_rc;
    const auto atTemplateSize = [&](const QWidget* w) {
        for (const LayoutSlot& slot : captureOrder())
            if (w->objectName() == QString::number(slot.id)) return initial.*slot.rect;
        if (w->objectName() == QStringLiteral("1017")) return initial.m_rcInitSplitter;
        return w->geometry();
    };
    EXPECT_EQ(overlaps(atTemplateSize), QStringList()) << "template size";

    std::map<int, QRect> before;
    for (int id : kMembers) before[id] = item(id)->geometry();
    before[kGroup] = item(kGroup)->geometry();
    const QSize larger = dlg->size() + QSize(200, 150);
    dlg->resize(larger);
    ASSERT_TRUE(waitFor([&] { return dlg->size() == larger; }));
    EXPECT_EQ(overlaps(now), QStringList()) << "enlarged";
    for (const auto& [id, rect] : before) EXPECT_EQ(item(id)->geometry(), rect) << id << " stays with the left column";
}

TEST_F(LineGroupLayoutTest, TheGroupLiesUnderTheSendSettingsInTheLeftColumn) {
    const QRect group = item(kGroup)->geometry();
    QRect sendSettings;
    for (const QGroupBox* box : dlg->findChildren<QGroupBox*>())
        if (box->title() == str("发送区设置")) sendSettings = box->geometry();
    ASSERT_FALSE(sendSettings.isNull());
    EXPECT_GT(group.top(), sendSettings.bottom());
    EXPECT_GE(group.left(), sendSettings.left());
    EXPECT_LE(group.right(), sendSettings.right());
}

TEST_F(LineGroupLayoutTest, TabRunsThroughTheGroupAfterTheSendSettings) {
    // The send settings' last control in the tab order is the resend period.
    std::vector<QString> order;
    QWidget* w = item(1068);
    for (int i = 0; i < 5; ++i) {
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(dlg.get()));   // as Tab skips hidden ones
        order.push_back(w->objectName());
    }
    // The quick-send link, added after the group, comes after it.
    EXPECT_EQ(order, (std::vector<QString>{"1070", "1071", "1072", "1090", "1000"}));
    for (int id : {1073, 1074, 1075, 1076}) EXPECT_EQ(item(id)->focusPolicy(), Qt::NoFocus) << id;
}

}  // namespace
}  // namespace quillon::test
