#!/usr/bin/env bash
# Installs what is missing and builds the Debian package from a clean build folder:
# build-package/norvale_<version>_<arch>.deb. Prints the package's path as its last line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-package"
"$root/scripts/install-deps.sh" --package
rm -rf "$build"
# Debian's hardening flags (stack protector, fortified functions, read-only relocations...);
# the file prefix map they carry is taken from the folder they are asked in.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNORVALE_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/norvale_*.deb
