# Sourced by scripts/run, scripts/test and scripts/package: makes sure
# Debian's packages that the build (and the tests, or the packaging) need are
# installed. As root it installs what is missing; as a plain user it names
# the command to run and stops.
quillon_packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  qt6-translations-l10n
  fonts-wqy-microhei fonts-dejavu-core
)

# The tests, the ThreadSanitizer run and the fuzzers: scripts/test only.
# ser2net and pyserial's RFC 2217 server stand in for a network port's
# server (a device server on the bench, a lab machine serving its adapters).
quillon_test_packages=(
  libgtest-dev
  clang libclang-rt-14-dev
  xvfb xauth
  dbus-daemon
  ser2net python3-serial
  # A Modbus RTU master nobody here wrote, for the automatic replies' test;
  # its serial client needs serial-asyncio, which Debian only recommends.
  python3-pymodbus python3-serial-asyncio socat
  tzdata
)

# Building the .deb and checking it: scripts/package and .ci/run.
quillon_package_packages=(
  dpkg-dev file
  lintian desktop-file-utils appstream
)

quillon_ensure_packages() {
  local missing=() p
  for p in "${quillon_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || return 1
  else
    echo "Missing packages. Run as root:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}
