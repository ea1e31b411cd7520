#pragma once
// Icon 134, the program's icon: drawn here at every size a window manager
// asks for, so no artwork file is needed.
#include <QIcon>

namespace quillon {

QIcon icon134();

}  // namespace quillon
