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
// absent when the adapter has none. That folder's name is the USB device
// path ("1-1.4": bus 1, port 4 of the hub on root port 1), and the interface
// folder below it is "1-1.4:1.0"; the two name the physical socket the
// adapter is plugged into, whatever udev makes of it. The kernel creates
// these entries before the device node, and udev's /dev/serial links come
// only after the node. The driver is the tty device's driver link (ftdi_sio,
// cp210x, ch341, cdc_acm, serial8250). Virtual ports (a link in /dev to a
// pseudo-terminal) have none of these.
#include <string>

namespace quillon {

struct AdapterIdentity {
    std::string port;          // the port's name: "ttyUSB0"
    std::string manufacturer;  // "FTDI"
    std::string product;       // "FT232R USB UART"
    std::string vendorId;      // "0403"
    std::string productId;     // "6001"
    std::string serial;        // "A50285BI"
    std::string usbPath;       // the USB device's path, its socket: "1-1.4"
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
// while there is none. The device node must exist in devRoot.
//  - A USB adapter with a serial number: the same serial, vendor, product
//    and interface, in any socket.
//  - A USB adapter without one (CH340, PL2303 and their clones): the same
//    socket (USB path and interface) read from sysfs, and the same vendor and
//    product. A different model in the same socket is another device (another
//    board behind it, or the same board's bootloader under its own product
//    id), and opening it as the port that went would talk to it unasked.
//    Nothing waits for udev: the sysfs entries are there by the time the
//    node is.
//  - A port without a USB identity that udev gives a by-path link (a serial
//    card in a hot-plugged PCI Express slot): the same by-path link.
//  - Any other port (ttyS, a virtual port): the same port name.
std::string findReturned(const AdapterIdentity& gone, const std::string& sysRoot = "/sys",
                         const std::string& devRoot = "/dev");

// The identity re-read at a return, completed from the one read before it:
// each field the re-read lacks keeps its earlier value. At the node's
// arrival udev has not yet made the /dev/serial links, so the re-read often
// has none; they would otherwise be lost for the next return. The by-path
// name belongs to a socket, so it is kept only while the re-read is in the
// earlier socket (an adapter with a serial number may come back in another).
AdapterIdentity mergeIdentity(const AdapterIdentity& earlier, AdapterIdentity reread);

}  // namespace quillon
