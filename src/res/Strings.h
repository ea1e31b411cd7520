#pragma once
// The string table.
#include <QString>

namespace quillon {

// String 101: the About entry of the window menu.
constexpr int kIdsAboutBox = 101;

// The text of a string resource; empty when there is none with that id.
QString loadString(int id);

}  // namespace quillon
