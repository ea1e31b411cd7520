// Who the adapter behind a port is, from a fake sysfs and /dev laid out as
// the kernel and udev lay them out; and which port a returning adapter of
// the same identity comes back as, before udev has made its links and after.
#include "AdapterIdentity.h"
#include "FakeSysfs.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillon {

// Found by argument-dependent lookup, so it stands in quillon itself.
static void PrintTo(const AdapterIdentity& id, std::ostream* os) {
    *os << "{port " << id.port << ", manufacturer " << id.manufacturer << ", product " << id.product << ", USB "
        << id.vendorId << ":" << id.productId << ", serial " << id.serial << ", socket " << id.usbPath << ":"
        << id.usbInterface << ", driver " << id.driver << ", by-id " << id.byId << ", by-path " << id.byPath << "}";
}

namespace {

using test::FakeSysfs;
using test::FakeUsbAdapter;

AdapterIdentity portOnly(std::string port) {
    AdapterIdentity id;
    id.port = std::move(port);
    return id;
}

AdapterIdentity named(std::string manufacturer, std::string product, std::string driver) {
    AdapterIdentity id;
    id.manufacturer = std::move(manufacturer);
    id.product = std::move(product);
    id.driver = std::move(driver);
    return id;
}

const FakeUsbAdapter kFtdi{"ttyUSB0", "1-1", "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI", "ftdi_sio", true,
                           "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "pci-0000:00:14.0-usb-0:1:1.0-port0"};
const FakeUsbAdapter kArduino{"ttyACM0", "1-2", "2341", "0043", "Arduino (www.arduino.cc)", "", "85736323838351F0A1B1",
                              "cdc_acm", false, "usb-Arduino__www.arduino.cc__0043_85736323838351F0A1B1-if00", ""};
// A CH340 has no serial number: only the hub port tells two apart.
const FakeUsbAdapter kCh340{"ttyUSB1", "1-3", "1a86", "7523", "", "USB2.0-Serial", "", "ch341", true,
                            "usb-1a86_USB2.0-Serial-if00-port0", "pci-0000:00:14.0-usb-0:3:1.0-port0"};
// Another model without one, for the same socket.
const FakeUsbAdapter kPl2303{"ttyUSB1", "1-3", "067b", "2303", "Prolific Technology Inc.", "USB-Serial Controller",
                             "", "pl2303", true, "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
                             "pci-0000:00:14.0-usb-0:3:1.0-port0"};

TEST(AdapterIdentity, ReadFromSysfsAndTheUdevLinks) {
    FakeSysfs fake;
    fake.plug(kFtdi);
    fake.plug(kArduino);
    fake.plug(kCh340);
    const auto read = [&](const std::string& name) {
        return readAdapterIdentity(name, fake.sys().string(), fake.dev().string());
    };
    EXPECT_EQ(read("ttyUSB0"), (AdapterIdentity{"ttyUSB0", "FTDI", "FT232R USB UART", "0403", "6001", "A50285BI",
                                                "1-1", "1.0", "ftdi_sio", kFtdi.byId, kFtdi.byPath}));
    EXPECT_EQ(read("ttyACM0"), (AdapterIdentity{"ttyACM0", "Arduino (www.arduino.cc)", "", "2341", "0043",
                                                "85736323838351F0A1B1", "1-2", "1.0", "cdc_acm", kArduino.byId, ""}));
    EXPECT_EQ(read("ttyUSB1").serial, "");
    EXPECT_EQ(read("ttyUSB1").usbPath, "1-3");
    EXPECT_EQ(read("ttyUSB1").byPath, kCh340.byPath);
    EXPECT_EQ(read("ttyV0"), portOnly("ttyV0")) << "a port sysfs does not know";

    EXPECT_EQ(adapterName(read("ttyUSB0")), "FTDI FT232R USB UART");
    EXPECT_EQ(adapterName(read("ttyACM0")), "Arduino (www.arduino.cc)");
    EXPECT_EQ(adapterName(read("ttyUSB1")), "USB2.0-Serial");
    EXPECT_EQ(adapterName(named("", "", "serial8250")), "serial8250");
    EXPECT_EQ(adapterName(named("Silicon Labs", "Silicon Labs CP2102", "cp210x")),
              "Silicon Labs CP2102");
}

struct ReturnCase {
    const char* what;
    FakeUsbAdapter gone;
    FakeUsbAdapter back;  // plugged after `gone` was read and unplugged; empty name: nothing comes
    std::string expected; // before udev's links come, and after
};

void PrintTo(const ReturnCase& c, std::ostream* os) {
    *os << c.what;
}

FakeUsbAdapter renamed(FakeUsbAdapter a, std::string name) {
    a.name = std::move(name);
    return a;
}

FakeUsbAdapter withSerial(FakeUsbAdapter a, std::string serial) {
    a.serial = std::move(serial);
    return a;
}

FakeUsbAdapter onHubPort(FakeUsbAdapter a, std::string usbDevice, std::string byPath) {
    a.usbDevice = std::move(usbDevice);
    a.byPath = std::move(byPath);
    return a;
}

class ReturnedAdapter : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(ReturnedAdapter, IsFoundByItsIdentity) {
    const ReturnCase& c = GetParam();
    FakeSysfs fake;
    fake.plug(c.gone);
    const AdapterIdentity gone = readAdapterIdentity(c.gone.name, fake.sys().string(), fake.dev().string());
    fake.unplug(c.gone);
    EXPECT_FALSE(std::filesystem::exists(fake.dev() / "serial")) << "udev took the link folders with the links";
    EXPECT_EQ(findReturned(gone, fake.sys().string(), fake.dev().string()), "") << "nothing while it is away";
    if (c.back.name.empty()) return;
    fake.plugWithoutLinks(c.back);
    EXPECT_EQ(findReturned(gone, fake.sys().string(), fake.dev().string()), c.expected) << "the node, no link yet";
    fake.addLinks(c.back);
    EXPECT_EQ(findReturned(gone, fake.sys().string(), fake.dev().string()), c.expected) << "with udev's links";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReturnedAdapter,
    ::testing::Values(
        ReturnCase{"same_serial_same_name", kFtdi, kFtdi, "ttyUSB0"},
        ReturnCase{"same_serial_new_name_in_another_socket", kFtdi,
                   onHubPort(renamed(kFtdi, "ttyUSB3"), "1-4", "pci-0000:00:14.0-usb-0:4:1.0-port0"), "ttyUSB3"},
        ReturnCase{"another_adapter_of_the_same_model_is_not_it", kFtdi, withSerial(kFtdi, "FT9XYZ12"), ""},
        ReturnCase{"no_serial_same_socket", kCh340, renamed(kCh340, "ttyUSB2"), "ttyUSB2"},
        ReturnCase{"no_serial_other_socket_is_not_it", kCh340,
                   onHubPort(kCh340, "1-4", "pci-0000:00:14.0-usb-0:4:1.0-port0"), ""},
        ReturnCase{"no_serial_other_model_in_the_same_socket_is_not_it", kCh340, kPl2303, ""},
        ReturnCase{"no_serial_one_with_a_serial_in_the_same_socket_is_not_it", withSerial(kFtdi, ""), kFtdi, ""},
        ReturnCase{"nothing_comes_back", kArduino, FakeUsbAdapter{}, ""}),
    [](const auto& row) { return std::string(row.param.what); });

// The identity re-read when the adapter is back, before udev has made its
// links, keeps what it lacks from the identity read before; the by-path name
// only where the adapter is back in the same socket.
TEST(MergedIdentity, KeepsTheEarlierFieldsThatAReReadBeforeTheLinksLacks) {
    FakeSysfs fake;
    const auto read = [&](const std::string& name) {
        return readAdapterIdentity(name, fake.sys().string(), fake.dev().string());
    };

    fake.plug(kCh340);
    const AdapterIdentity ch340 = read("ttyUSB1");
    fake.unplug(kCh340);
    fake.plugWithoutLinks(renamed(kCh340, "ttyUSB2"));
    ASSERT_EQ(read("ttyUSB2").byPath, "") << "the fixture shows the re-read before udev's links";
    const AdapterIdentity ch340Back = mergeIdentity(ch340, read("ttyUSB2"));
    EXPECT_EQ(ch340Back, (AdapterIdentity{"ttyUSB2", "", "USB2.0-Serial", "1a86", "7523", "", "1-3", "1.0", "ch341",
                                          kCh340.byId, kCh340.byPath}));
    // Gone again; another CH340, in another socket, gets the old names.
    fake.unplug(renamed(kCh340, "ttyUSB2"));
    fake.plug(onHubPort(renamed(kCh340, "ttyUSB2"), "1-4", "pci-0000:00:14.0-usb-0:4:1.0-port0"));
    EXPECT_EQ(findReturned(ch340Back, fake.sys().string(), fake.dev().string()), "");

    // An adapter with a serial number back in another socket.
    fake.plug(kFtdi);
    const AdapterIdentity ftdi = read("ttyUSB0");
    fake.unplug(kFtdi);
    fake.plugWithoutLinks(onHubPort(renamed(kFtdi, "ttyUSB3"), "1-5", "pci-0000:00:14.0-usb-0:5:1.0-port0"));
    EXPECT_EQ(mergeIdentity(ftdi, read("ttyUSB3")),
              (AdapterIdentity{"ttyUSB3", "FTDI", "FT232R USB UART", "0403", "6001", "A50285BI", "1-5", "1.0",
                               "ftdi_sio", kFtdi.byId, ""}))
        << "the old socket's by-path name is not this one's";

    // Re-read once it had gone again: nothing but the name.
    AdapterIdentity expected = ftdi;
    expected.port = "ttyUSB4";
    EXPECT_EQ(mergeIdentity(ftdi, portOnly("ttyUSB4")), expected);
}

TEST(ReturnedVirtualPort, IsTheSameNameLeadingToAPseudoTerminalAgain) {
    FakeSysfs fake;
    const AdapterIdentity gone = portOnly("ttyV0");
    EXPECT_EQ(findReturned(gone, fake.sys().string(), fake.dev().string()), "");
    std::filesystem::create_symlink("/nonexistent/pts/99", fake.dev() / "ttyV0");
    EXPECT_EQ(findReturned(gone, fake.sys().string(), fake.dev().string()), "") << "a link left leading nowhere";
    std::filesystem::remove(fake.dev() / "ttyV0");
    std::filesystem::create_symlink("/dev/null", fake.dev() / "ttyV0");
    EXPECT_EQ(findReturned(gone, fake.sys().string(), fake.dev().string()), "ttyV0");
}

}  // namespace
}  // namespace quillon
