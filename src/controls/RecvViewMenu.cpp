#include "RecvViewMenu.h"

#include <QActionGroup>

namespace quillon {
namespace {

QAction* addItem(QMenu* menu, const QString& text, int command)
{
    QAction* action = menu->addAction(text);
    action->setData(command);
    return action;
}

QAction* addCheckItem(QMenu* menu, const QString& text, int command, bool checked)
{
    QAction* action = addItem(menu, text, command);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

void addRecvViewItems(QMenu* menu, const RecvViewChoices& choices)
{
    menu->addSeparator();
    addCheckItem(menu, QStringLiteral("显示时间戳"), RecvCommand::Stamps, choices.stamps);
    addCheckItem(menu, QStringLiteral("暂停显示"), RecvCommand::Pause, choices.paused);
    addItem(menu, QStringLiteral("查找(&F)...\tCtrl+F"), RecvCommand::Find);
    QMenu* encoding = menu->addMenu(QStringLiteral("编码"));
    auto* group = new QActionGroup(encoding);
    group->setExclusive(true);
    for (const auto& [text, command, which] :
         {std::tuple{QStringLiteral("GBK"), RecvCommand::EncodingGbk, TextEncoding::Gbk},
          std::tuple{QStringLiteral("UTF-8"), RecvCommand::EncodingUtf8, TextEncoding::Utf8}}) {
        QAction* action = addCheckItem(encoding, text, command, choices.encoding == which);
        group->addAction(action);
    }
    menu->addSeparator();
    addCheckItem(menu, QStringLiteral("显示发送"), RecvCommand::ShowSent, choices.showSent);
    addCheckItem(menu, QStringLiteral("按帧显示"), RecvCommand::Frames, choices.frames);
    addItem(menu, QStringLiteral("帧设置..."), RecvCommand::FrameSettings);
    addItem(menu, QStringLiteral("自动应答..."), RecvCommand::AutoReply);
    addItem(menu, QStringLiteral("绘图...\tF10"), RecvCommand::Plot);
}

} // namespace quillon
