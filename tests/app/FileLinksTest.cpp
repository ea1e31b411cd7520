// The links below the data source and receive file boxes, and paths of any
// shape and length.
#include "FileTestSupport.h"

namespace quillon::test {
namespace {

using FileLinksTest = FileTest;
using Request = RecordingDesktop::Request;

TEST_F(FileLinksTest, LinksActOnlyWhileTheirBoxIsTicked) {
    for (int id : {1062, 1063, 1064, 1065}) clickLink(id);
    EXPECT_TRUE(desktop.requests.empty());
}

// Longer than the 1000 characters a fixed path buffer would hold, and a name
// that a shell would take for several words, quotes and commands.
TEST_F(FileLinksTest, AnyPathWorksAndReachesTheDesktopUnchanged) {
    QString folder = scratch.path();
    while (folder.size() < 1100) {
        folder += QStringLiteral("/") + QString(200, u'd');
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    const QString source = folder + QStringLiteral("/a b \"c\" 'd' ;e $(touch f) `g`.txt");
    const QString recv = folder + QStringLiteral("/recv; rm -rf \"$HOME\" 中.txt");
    writeFile(source, "AT");

    click(1058, source);
    EXPECT_TRUE(check(1058)->isChecked());
    EXPECT_EQ(sendArea(), QStringLiteral("AT"));
    click(1059, recv);
    ASSERT_TRUE(check(1059)->isChecked());
    deviceSends("OK");
    ASSERT_TRUE(waitFor([&] { return fileText(recv) == "OK"; }));
    EXPECT_TRUE(prompter.messages.empty());

    for (int id : {1062, 1063, 1064, 1065}) clickLink(id);
    const std::vector<Request> expected = {
        {RecordingDesktop::OpenFile, source},
        {RecordingDesktop::ShowInFolder, source},
        {RecordingDesktop::OpenFile, recv},
        {RecordingDesktop::ShowInFolder, recv},
    };
    EXPECT_EQ(desktop.requests, expected);
}

}  // namespace
}  // namespace quillon::test
