#pragma once
// Who the adapter behind a port is, read from sysfs and the udev links in
// /dev/serial without opening the device (opening could reset a board
// through DTR, and a held port could not be looked at).
//
// sysfs rather than libudev: the attributes are plain files under
// /sys/class/tty/<name>/device and its parents, udev's by-id and by-path
// names are symbolic links in /dev/serial, both readable by every user, and
// tests build a fake tree of each. libudev would add a library and a daemon
// socket for the same files.
//
// USB adapters: the tty's device (for usb-serial the port, for CDC-ACM the
// interface) sits below its USB device, the first parent folder that has an
// idVendor file; manufacturer, product and serial are that folder's files,
// absent when the adapter has none. The driver is the tty device's driver
// link (ftdi_sio, cp210x, ch341, cdc_acm, serial8250). Virtual ports (a link
// in /dev to a pseudo-terminal) have none of these.
#include <string>

namespace quillon {

struct AdapterIdentity {
    std::string port;          // the port's name: "ttyUSB0"
    std::string manufacturer;  // "FTDI"
    std::string product;       // "FT232R USB UART"
    std::string vendorId;      // "0403"
    std::string productId;     // "6001"
    std::string serial;        // "A50285BI"
    std::string usbInterface;  // the interface below the USB device: "1.0"
    std::string driver;        // "ftdi_sio"
    std::string byId;          // the name in /dev/serial/by-id that leads to the port
    std::string byPath;        // the same in /dev/serial/by-path
    bool operator==(const AdapterIdentity&) const = default;
};

AdapterIdentity readAdapterIdentity(const std::string& name, const std::string& sysRoot = "/sys",
                                    const std::string& devRoot = "/dev");

// Manufacturer and product, or the driver where USB gives no names; empty
// for a port without either (a virtual port).
std::string adapterName(const AdapterIdentity& identity);

// The name under which a device of `gone`'s identity is present now, empty
// while there is none: the same USB serial number (with the same vendor,
// product and interface) where the adapter has one, else the same by-path
// name (the same socket of the same hub), else the same port name. The
// device node must exist in devRoot.
std::string findReturned(const AdapterIdentity& gone, const std::string& sysRoot = "/sys",
                         const std::string& devRoot = "/dev");

}  // namespace quillon
