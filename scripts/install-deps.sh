#!/usr/bin/env bash
# Installs the Debian packages Norvale needs that are missing.
#   install-deps.sh          what building and running needs
#   install-deps.sh --package  that, plus what building the Debian package needs
#   install-deps.sh --test   that, plus the private X sessions the tests run in: Xvfb, the
#                            window managers and panels of the desktops they are tried on,
#                            the sync engine that two machines share notes through, the
#                            accessibility bus a screen reader reads Norvale on, and
#                            valgrind, whose counting the benchmarks built beside the tests use
set -euo pipefail

packages=(cmake make g++ pkg-config libwxgtk3.2-dev libgtk-3-dev libglib2.0-dev-bin)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(libgtest-dev libx11-dev libxrandr-dev xvfb xauth openbox trayer xdotool xclip x11-utils imagemagick
               fonts-dejavu-core dbus-daemon libglib2.0-bin procps xfce4-panel
               clang-14 libclang-rt-14-dev util-linux
               xfwm4 marco mate-settings-daemon-common metacity mutter kwin-x11 kwin-style-breeze lxqt-panel
               syncthing valgrind
               at-spi2-core libatspi2.0-dev)
fi
# The Debian package: its hardening flags, library dependencies and file types; the tests also
# run the validators of the package, its desktop entry and its AppStream metadata.
if [[ "${1:-}" == "--package" || "${1:-}" == "--test" ]]; then
    packages+=(dpkg-dev file)
fi
if [[ "${1:-}" == "--test" ]]; then
    packages+=(lintian desktop-file-utils appstream man-db)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
