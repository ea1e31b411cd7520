#pragma once
// Qt's own texts in Simplified Chinese: the message boxes' buttons (确定,
// 取消, 是, 否), the file dialogs, the standard context menus and tooltips.
// The program's own texts are Chinese whatever the user's locale, so Qt's are
// too: a box that asks the user to press 确定 must show a button 确定.
//
// The translations are Qt's (qtbase_zh_CN.qm in Qt's translations folder,
// Debian's qt6-translations-l10n). Without them Qt's texts stay English and
// nothing else changes. The program's own texts never pass through a
// translator.
class QCoreApplication;

namespace quillon {

// Installs the translator into `app`, which owns it; false when the
// translations are not installed.
bool installQtTranslations(QCoreApplication& app);

}  // namespace quillon
