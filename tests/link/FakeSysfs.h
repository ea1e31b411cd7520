#pragma once
// A fake sysfs and /dev with USB serial adapters laid out as the kernel and
// udev lay them out: sys/devices/.../<usb device>/<interface>/[ttyUSBn],
// sys/class/tty/<name>/device leading there, a driver link, the USB device's
// attribute files, and dev/<name> with its /dev/serial/by-id and by-path
// links.
//
// In the order they come: the kernel makes the sysfs entries, then the node;
// udev makes the links after the node, and makes /dev/serial and its folders
// for the first link and removes them with the last. plug() does it all at
// once; plugWithoutLinks() and addLinks() let a test come in between.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillon::test {

struct FakeUsbAdapter {
    std::string name;          // "ttyUSB0"
    std::string usbDevice;     // "1-1": the hub port
    std::string vendorId, productId, manufacturer, product, serial;
    std::string driver;        // "ftdi_sio", "cdc_acm"
    bool usbSerialPort = true; // ttyUSBn sit one folder below the interface; ttyACMn on it
    std::string byId;          // empty: no link
    std::string byPath;
};

class FakeSysfs {
public:
    FakeSysfs() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillon-sysfs-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
        m_root = pattern;
        std::filesystem::create_directories(sys() / "class" / "tty");
        std::filesystem::create_directories(dev());
    }
    ~FakeSysfs() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    std::filesystem::path sys() const { return m_root / "sys"; }
    std::filesystem::path dev() const { return m_root / "dev"; }

    void plug(const FakeUsbAdapter& a) {
        plugWithoutLinks(a);
        addLinks(a);
    }

    // The kernel's part: the sysfs entries, then the node.
    void plugWithoutLinks(const FakeUsbAdapter& a) {
        namespace fs = std::filesystem;
        const fs::path usb = sys() / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1" / a.usbDevice;
        const fs::path iface = usb / (a.usbDevice + ":1.0");
        const fs::path device = a.usbSerialPort ? iface / a.name : iface;
        fs::create_directories(device);
        write(usb / "idVendor", a.vendorId);
        write(usb / "idProduct", a.productId);
        if (!a.manufacturer.empty()) write(usb / "manufacturer", a.manufacturer);
        if (!a.product.empty()) write(usb / "product", a.product);
        if (!a.serial.empty()) write(usb / "serial", a.serial);
        const fs::path driver = sys() / "bus" / "usb" / "drivers" / a.driver;
        fs::create_directories(driver);
        fs::create_directory_symlink(driver, device / "driver");
        fs::create_directories(sys() / "class" / "tty" / a.name);
        fs::create_directory_symlink(device, sys() / "class" / "tty" / a.name / "device");
        write(dev() / a.name, "");
    }

    // udev's part, after the node: the link folders where they are missing,
    // one level at a time, then the links.
    void addLinks(const FakeUsbAdapter& a) {
        addLink("by-id", a.byId, a.name);
        addLink("by-path", a.byPath, a.name);
    }

    // The adapter goes: its tty, its node and its links (with the folders
    // they leave empty), and its USB device.
    void unplug(const FakeUsbAdapter& a) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::remove_all(sys() / "class" / "tty" / a.name, ec);
        fs::remove_all(sys() / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1" / a.usbDevice, ec);
        fs::remove(dev() / a.name, ec);
        if (!a.byId.empty()) fs::remove(dev() / "serial" / "by-id" / a.byId, ec);
        if (!a.byPath.empty()) fs::remove(dev() / "serial" / "by-path" / a.byPath, ec);
        // remove() takes a folder only while it is empty.
        fs::remove(dev() / "serial" / "by-id", ec);
        fs::remove(dev() / "serial" / "by-path", ec);
        fs::remove(dev() / "serial", ec);
    }

    // A link in dev/serial/<kind> to the node `name`, its folders made as
    // udev makes them.
    void addLink(const std::string& kind, const std::string& link, const std::string& name) {
        namespace fs = std::filesystem;
        if (link.empty()) return;
        std::error_code ec;
        fs::create_directory(dev() / "serial", ec);
        fs::create_directory(dev() / "serial" / kind, ec);
        fs::create_symlink("../../" + name, dev() / "serial" / kind / link);
    }

private:
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text << (text.empty() ? "" : "\n");
    }

    std::filesystem::path m_root;
};

}  // namespace quillon::test
