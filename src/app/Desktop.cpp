#include "Desktop.h"

#include "SessionDesktop.h"

namespace quillon {
namespace {

Desktop* g_installed = nullptr;

}  // namespace

Desktop& Desktop::instance() {
    if (g_installed) return *g_installed;
    static SessionDesktop session;
    return session;
}

void Desktop::install(Desktop* desktop) {
    g_installed = desktop;
}

}  // namespace quillon
