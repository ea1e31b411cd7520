// Cost of one key in a full send area, where every key checks the byte
// limit, against converting the whole text as the check once did:
//   QT_QPA_PLATFORM=offscreen build/bench/send_area_keys
// The area holds 2047 double-byte characters and a line break (4096 bytes);
// a key there is refused, and one after a deleted character is taken; the
// editor's own work on a key is measured with no limit for comparison.
#include "AreaText.h"
#include "CHexEdit.h"
#include "text/SendAreaLimit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRounds = 2000;

void pressKey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quillon::CHexEdit edit;
    edit.setTextLimit(static_cast<int>(quillon::kSendAreaBytes));
    const QString full = QString(2047, u'中') + u'\n';
    edit.setPlainText(full);
    edit.moveCursor(QTextCursor::End);

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i)
        pressKey(&edit, 0, QStringLiteral("中"));
    const double refusedUs = double(timer.nsecsElapsed()) / kRounds / 1000.0;

    // A key taken (after a backspace) with the limit, and the same with no
    // limit: what the editor itself costs. Alternated, best of five, as the
    // editor's own cost varies more than the check.
    auto keyPairUs = [&](int limit) {
        edit.setTextLimit(limit);
        timer.restart();
        for (int i = 0; i < kRounds; ++i) {
            pressKey(&edit, Qt::Key_Backspace, QStringLiteral("\b"));
            pressKey(&edit, 0, QStringLiteral("中"));
        }
        return double(timer.nsecsElapsed()) / kRounds / 2 / 1000.0;
    };
    double takenUs = 1e9;
    double unlimitedUs = 1e9;
    for (int pass = 0; pass < 5; ++pass) {
        takenUs = std::min(takenUs, keyPairUs(static_cast<int>(quillon::kSendAreaBytes)));
        unlimitedUs = std::min(unlimitedUs, keyPairUs(0));
    }

    std::size_t sink = 0;
    timer.restart();
    for (int i = 0; i < kRounds; ++i)
        sink += quillon::areaTextBytes(full);
    const double countUs = double(timer.nsecsElapsed()) / kRounds / 1000.0;

    timer.restart();
    for (int i = 0; i < kRounds; ++i)
        sink += quillon::areaTextToCp936(full).size();
    const double convertUs = double(timer.nsecsElapsed()) / kRounds / 1000.0;

    std::printf("area bytes: %zu (limit %zu)\n", quillon::areaTextBytes(edit.toPlainText()), quillon::kSendAreaBytes);
    std::printf("key refused at the limit:       %8.1f us\n", refusedUs);
    std::printf("key taken (backspace + key)/2:  %8.1f us\n", takenUs);
    std::printf("the same without a limit:       %8.1f us\n", unlimitedUs);
    std::printf("count of a full area:           %8.1f us\n", countUs);
    std::printf("conversion of a full area:      %8.1f us\n", convertUs);
    return sink == 0;
}
