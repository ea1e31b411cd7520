// Who the adapter behind a port is, from a fake sysfs and /dev laid out as
// the kernel and udev lay them out; and which port a returning adapter of
// the same identity comes back as.
#include "AdapterIdentity.h"
#include "FakeSysfs.h"

#include <gtest/gtest.h>

namespace quillon {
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

TEST(AdapterIdentity, ReadFromSysfsAndTheUdevLinks) {
    FakeSysfs fake;
    fake.plug(kFtdi);
    fake.plug(kArduino);
    fake.plug(kCh340);
    const auto read = [&](const std::string& name) {
        return readAdapterIdentity(name, fake.sys().string(), fake.dev().string());
    };
    EXPECT_EQ(read("ttyUSB0"), (AdapterIdentity{"ttyUSB0", "FTDI", "FT232R USB UART", "0403", "6001", "A50285BI", "1.0",
                                                "ftdi_sio", kFtdi.byId, kFtdi.byPath}));
    EXPECT_EQ(read("ttyACM0"), (AdapterIdentity{"ttyACM0", "Arduino (www.arduino.cc)", "", "2341", "0043",
                                                "85736323838351F0A1B1", "1.0", "cdc_acm", kArduino.byId, ""}));
    EXPECT_EQ(read("ttyUSB1").serial, "");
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
    std::string expected;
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
    EXPECT_EQ(findReturned(gone, fake.sys().string(), fake.dev().string()), "") << "nothing while it is away";
    if (!c.back.name.empty()) fake.plug(c.back);
    EXPECT_EQ(findReturned(gone, fake.sys().string(), fake.dev().string()), c.expected);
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
        ReturnCase{"nothing_comes_back", kArduino, FakeUsbAdapter{}, ""}),
    [](const auto& row) { return std::string(row.param.what); });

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
