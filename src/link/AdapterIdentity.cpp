#include "AdapterIdentity.h"

#include "PortDiscovery.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace quillon {
namespace fs = std::filesystem;
namespace {

std::string attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

// The entry of devRoot/serial/<kind> that is a link to the port, by name.
std::string udevLink(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        const fs::path target = fs::read_symlink(it->path(), linkEc);
        if (!linkEc && target.filename() == name) return it->path().filename().string();
    }
    return {};
}

// The port a link of devRoot/serial/<kind> leads to now, by name; empty
// when the link is missing or leads nowhere.
std::string linkedPort(const fs::path& link) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    if (ec || !fs::exists(link, ec)) return {};
    return target.filename().string();
}

bool nodeExists(const std::string& devRoot, const std::string& name) {
    std::error_code ec;
    return !name.empty() && fs::exists(fs::path(devRoot) / name, ec);
}

// Whether `now` is the USB adapter `gone` was (the rule in the header). The
// serial numbers are compared even where `gone` has none: an adapter with
// one in the old socket is another adapter of the same model.
bool sameUsbAdapter(const AdapterIdentity& gone, const AdapterIdentity& now) {
    return now.vendorId == gone.vendorId && now.productId == gone.productId &&
           now.usbInterface == gone.usbInterface && now.serial == gone.serial &&
           (!gone.serial.empty() || now.usbPath == gone.usbPath);
}

void keepIfMissing(std::string& field, const std::string& earlier) {
    if (field.empty()) field = earlier;
}

}  // namespace

AdapterIdentity readAdapterIdentity(const std::string& name, const std::string& sysRoot, const std::string& devRoot) {
    AdapterIdentity id;
    id.port = name;
    const fs::path serialDir = fs::path(devRoot) / "serial";
    id.byId = udevLink(serialDir / "by-id", name);
    id.byPath = udevLink(serialDir / "by-path", name);

    std::error_code ec;
    const fs::path deviceLink = fs::path(sysRoot) / "class" / "tty" / name / "device";
    const fs::path device = fs::canonical(deviceLink, ec);
    if (ec) return id;
    const fs::path driver = fs::read_symlink(device / "driver", ec);
    if (!ec) id.driver = driver.filename().string();

    const fs::path top = fs::canonical(sysRoot, ec);
    fs::path below;
    for (fs::path dir = device; !dir.empty() && dir != top && dir != dir.root_path(); dir = dir.parent_path()) {
        if (fs::exists(dir / "idVendor", ec)) {
            id.vendorId = attribute(dir / "idVendor");
            id.productId = attribute(dir / "idProduct");
            id.manufacturer = attribute(dir / "manufacturer");
            id.product = attribute(dir / "product");
            id.serial = attribute(dir / "serial");
            id.usbPath = dir.filename().string();
            // "1-1.4:1.0": configuration 1, interface 0.
            const std::string iface = below.filename().string();
            const auto colon = iface.find(':');
            if (colon != std::string::npos) id.usbInterface = iface.substr(colon + 1);
            break;
        }
        below = dir;
    }
    return id;
}

std::string adapterName(const AdapterIdentity& id) {
    if (!id.manufacturer.empty() && !id.product.empty()) {
        // Many products already begin with the maker's name.
        if (id.product.rfind(id.manufacturer, 0) == 0) return id.product;
        return id.manufacturer + " " + id.product;
    }
    if (!id.product.empty()) return id.product;
    if (!id.manufacturer.empty()) return id.manufacturer;
    return id.driver;
}

std::string findReturned(const AdapterIdentity& gone, const std::string& sysRoot, const std::string& devRoot) {
    if (!gone.usbPath.empty()) {
        for (const std::string& name : discoverPorts(sysRoot, devRoot)) {
            if (nodeExists(devRoot, name) && sameUsbAdapter(gone, readAdapterIdentity(name, sysRoot, devRoot)))
                return name;
        }
        return {};
    }
    if (!gone.byPath.empty()) {
        const std::string name = linkedPort(fs::path(devRoot) / "serial" / "by-path" / gone.byPath);
        return nodeExists(devRoot, name) ? name : std::string();
    }
    return nodeExists(devRoot, gone.port) ? gone.port : std::string();
}

AdapterIdentity mergeIdentity(const AdapterIdentity& earlier, AdapterIdentity reread) {
    const bool sameSocket = reread.usbPath.empty() || reread.usbPath == earlier.usbPath;
    keepIfMissing(reread.port, earlier.port);
    keepIfMissing(reread.manufacturer, earlier.manufacturer);
    keepIfMissing(reread.product, earlier.product);
    keepIfMissing(reread.vendorId, earlier.vendorId);
    keepIfMissing(reread.productId, earlier.productId);
    keepIfMissing(reread.serial, earlier.serial);
    keepIfMissing(reread.usbPath, earlier.usbPath);
    keepIfMissing(reread.usbInterface, earlier.usbInterface);
    keepIfMissing(reread.driver, earlier.driver);
    keepIfMissing(reread.byId, earlier.byId);
    if (sameSocket) keepIfMissing(reread.byPath, earlier.byPath);
    return reread;
}

}  // namespace quillon
