#include "PortDiscovery.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quillon {
namespace fs = std::filesystem;
namespace {

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// serial8250 registers ttyS0..ttyS(nr_uarts-1) whether or not a UART answers
// at the legacy addresses; the ones without reads "0" in `type`
// (PORT_UNKNOWN). A port without the file (USB, ACM) is real.
bool isPhantom8250(const fs::path& ttyDir) {
    std::ifstream in(ttyDir / "type");
    int type = -1;
    return in && (in >> type) && type == 0;
}

void addHardwarePorts(const fs::path& classTty, std::vector<std::string>& names) {
    std::error_code ec;
    for (fs::directory_iterator it(classTty, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path dir = it->path();
        std::error_code linkEc;
        // The virtual consoles, ptmx and the like have no `device` link.
        if (!fs::exists(fs::symlink_status(dir / "device", linkEc))) continue;
        if (isPhantom8250(dir)) continue;
        names.push_back(dir.filename().string());
    }
}

// The link's target as a path, relative targets taken from the link's folder.
bool isPseudoTerminalLink(const fs::path& link) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(link, ec))) return false;
    fs::path target = fs::read_symlink(link, ec);
    if (ec) return false;
    if (target.is_relative()) target = link.parent_path() / target;
    target = target.lexically_normal();
    if (target.parent_path().filename() != "pts" || !allDigits(target.filename().string())) return false;
    // A link left behind by a program that ended points to nothing.
    return fs::exists(target, ec);
}

void addVirtualPorts(const fs::path& dev, std::vector<std::string>& names) {
    std::error_code ec;
    for (fs::directory_iterator it(dev, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("tty", 0) != 0) continue;
        if (isPseudoTerminalLink(it->path())) names.push_back(name);
    }
}

}  // namespace

std::vector<std::string> discoverPorts(const std::string& sysRoot, const std::string& devRoot) {
    std::vector<std::string> names;
    addHardwarePorts(fs::path(sysRoot) / "class" / "tty", names);
    addVirtualPorts(fs::path(devRoot), names);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string devicePath(const std::string& name, const std::string& devRoot) {
    return devRoot + "/" + name;
}

}  // namespace quillon
