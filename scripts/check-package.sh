#!/usr/bin/env bash
# Builds the Debian package from a clean build folder and checks it as a user meets it: the
# validators of the package, its desktop entry and its metadata; the files it installs and its
# control fields; and the unpacked program, started in a private X session.
#   check-package.sh BUILD   BUILD: a build folder with the tests (for tests/e2e/PackageTest)
# Exits non-zero when anything fails; the validators' warnings are shown, their errors fail.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tests="$(cd "$1" && pwd)"
id=app.norvale.Norvale

deb="$("$root/scripts/package.sh" | tail -n 1)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
unpacked="$scratch/root"
dpkg-deb -x "$deb" "$unpacked"

failures=()
fail() {
    echo "FAILED: $*"
    failures+=("$*")
}

echo "== desktop-file-validate"
desktop-file-validate "$unpacked/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
echo "== appstreamcli validate --no-net --pedantic"
appstreamcli validate --no-net --pedantic "$unpacked/usr/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate"
# The metadata together with the desktop entry it launches and the icon that entry names.
echo "== appstreamcli validate-tree --no-net"
appstreamcli validate-tree --no-net "$unpacked" || fail "appstreamcli validate-tree"
echo "== lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian"

echo "== files of $(basename "$deb")"
# What a user needs, and nothing besides: the command and the library holding Norvale itself,
# its menu entry with the icon in every size, the metadata software centres read, the manual
# page and the docs.
expected=(
    usr/bin/norvale
    usr/libexec/norvale/norvale-program.so
    "usr/share/applications/$id.desktop"
    "usr/share/metainfo/$id.metainfo.xml"
    "usr/share/icons/hicolor/scalable/apps/$id.svg"
    usr/share/man/man1/norvale.1.gz
    usr/share/doc/norvale/README.md
    usr/share/doc/norvale/changelog.gz
    usr/share/doc/norvale/copyright
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) \
     <(cd "$unpacked" && find . ! -type d -printf '%P\n' | sort) ||
    fail "the package's files differ from the list above (< missing, > not expected)"
for size in 16 22 24 32 48 64 128 256; do
    icon="$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [[ "$(identify -format '%m %w x %h %A' "$icon")" == "PNG $size x $size True" ]] ||
        fail "$icon is no $size x $size PNG with transparency"
done
for binary in usr/bin/norvale usr/libexec/norvale/norvale-program.so; do
    file -b "$unpacked/$binary" | grep -q ", stripped" || fail "$binary is not stripped"
done

echo "== control fields"
dpkg-deb --info "$deb" control
field() { dpkg-deb --field "$deb" "$1"; }
version="$(sed -n 's/^project(Norvale VERSION \([^ ]*\).*/\1/p' "$root/CMakeLists.txt")"
[[ "$(basename "$deb")" == "norvale_${version}_$(dpkg --print-architecture).deb" ]] ||
    fail "the package's file name $(basename "$deb") does not carry version $version"
[[ "$(field Version)" == "$version" ]] || fail "Version $(field Version) is not $version"
[[ "$(field Section)" == utils ]] || fail "Section $(field Section) is not utils"
[[ "$(field Depends)" == *libwx* ]] || fail "Depends holds no wxWidgets library"
grep -q "<release version=\"$version\"" "$unpacked/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metadata's release is not $version"
zcat "$unpacked/usr/share/man/man1/norvale.1.gz" | grep -q "^\.TH NORVALE 1 .*\"Norvale $version\"" ||
    fail "the manual page is not of version $version"
zcat "$unpacked/usr/share/doc/norvale/changelog.gz" | head -n 1 | grep -q "^norvale ($version) " ||
    fail "the changelog's last entry is not version $version"

echo "== the unpacked program in a private X session"
NORVALE_PACKAGED_BINARY="$unpacked/usr/bin/norvale" "$tests/tests/e2e/PackageTest" ||
    fail "PackageTest"

if [[ ${#failures[@]} -ne 0 ]]; then
    echo "The package check failed: ${failures[*]}"
    exit 1
fi
echo "The package check passed: $deb"
