#!/bin/sh
# Installs what building and testing need, from Debian's packages.
set -e
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
  cmake ninja-build g++ pkg-config git ca-certificates \
  googletest libgtest-dev libgmock-dev libbenchmark-dev libsodium-dev libssl-dev openssl \
  g++-mingw-w64-x86-64-posix wine64 xvfb \
  php-cli php-fpm nginx-light python3 tinyproxy curl libxml2-utils time util-linux procps \
  clang libclang-rt-14-dev xdotool imagemagick \
  qt6-base-dev fonts-dejavu-core dbus-daemon poppler-utils trayer \
  dpkg-dev fakeroot lintian desktop-file-utils nsis passwd \
  msitools wixl
# The order of the service's system calls is recorded with strace.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends strace
# The Debian package's test rotates the logs and scores the service's sandbox.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends logrotate systemd
# npm fetches the XML conformance suite; the machine may already have a Node.js
# of its own (which brings npm), so Debian's is taken only when none is there.
if ! command -v npm >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends nodejs npm
fi
# Locales that the tests run the programs under (date and time formats, code
# sets); generated here so those tests never skip for want of them.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends locales
$SUDO localedef -i en_US -f UTF-8 en_US.UTF-8
$SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
$SUDO localedef -i de_DE -f ISO-8859-1 de_DE.ISO-8859-1
