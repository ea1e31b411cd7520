#include "Strings.h"

namespace quillon {

QString loadString(int id) {
    switch (id) {
    case kIdsAboutBox:
        return QStringLiteral("关于 Quillon(&A)...");
    default:
        return {};
    }
}

}  // namespace quillon
