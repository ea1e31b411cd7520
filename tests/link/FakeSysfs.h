#pragma once
// A fake sysfs and /dev with USB serial adapters laid out as the kernel and
// udev lay them out: sys/devices/.../<usb device>/<interface>/[ttyUSBn],
// sys/class/tty/<name>/device leading there, a driver link, the USB device's
// attribute files, and dev/<name> with its /dev/serial/by-id and by-path
// links.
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
        std::filesystem::create_directories(dev() / "serial" / "by-id");
        std::filesystem::create_directories(dev() / "serial" / "by-path");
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
        if (!a.byId.empty()) fs::create_symlink("../../" + a.name, dev() / "serial" / "by-id" / a.byId);
        if (!a.byPath.empty()) fs::create_symlink("../../" + a.name, dev() / "serial" / "by-path" / a.byPath);
    }

    // The adapter goes: its tty, its node and its links, and its USB device.
    void unplug(const FakeUsbAdapter& a) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::remove_all(sys() / "class" / "tty" / a.name, ec);
        fs::remove_all(sys() / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1" / a.usbDevice, ec);
        fs::remove(dev() / a.name, ec);
        if (!a.byId.empty()) fs::remove(dev() / "serial" / "by-id" / a.byId, ec);
        if (!a.byPath.empty()) fs::remove(dev() / "serial" / "by-path" / a.byPath, ec);
    }

private:
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text << (text.empty() ? "" : "\n");
    }

    std::filesystem::path m_root;
};

}  // namespace quillon::test
