# The Debian package, built by CPack's DEB generator (scripts/package):
# build/quillon_<version>_<arch>.deb with what `cmake --install` installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VENDOR "Quillon developers")
set(CPACK_PACKAGE_CONTACT "Quillon developers <developers@quillon.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quillon.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial port terminal for testing devices by hand")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quillon talks to a device over a serial port: pick a port and its line
settings, open it, watch what the device sends as text (code page 936, as
used for Chinese) or as hex bytes, count it and copy it into a file, and
send typed text or hex bytes once or periodically, optionally from a file.
It also speaks the 9-bit multi-drop convention (an address byte with mark
parity before each message) and can append CR, LF or a chosen byte to each
message. Its user interface is in Chinese.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages come from dpkg-shlibdeps. Debian's Qt GUI library
# only recommends its platform plugins, without which no window opens; Qt's
# own texts in Chinese come from its translations; the receive area draws the
# symbols its main font leaves blank (℃ among them) with DejaVu.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core")
# A machine that serves its own adapters to others over the network.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ser2net")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

include(CPack)
