#!/usr/bin/env bash
# The desktop files validate, `cmake --install` lays the program out as a desktop application, and
# CPack makes a Debian package with computed dependencies that holds the same files and that lintian
# passes without an error or a warning.
#   check_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

app_id=$(sed -n 's/^TAMBERLY_APP_ID:STRING=//p' "$build_dir/CMakeCache.txt")
[ -n "$app_id" ] || fail "no TAMBERLY_APP_ID in the build's cache"
desktop-file-validate "$build_dir/$app_id.desktop"
appstreamcli validate --no-net "$build_dir/$app_id.metainfo.xml"

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
expected=(
    bin/tamberly
    "share/applications/$app_id.desktop"
    "share/metainfo/$app_id.metainfo.xml"
    share/icons/hicolor/32x32/apps/tamberly.png
    share/icons/hicolor/scalable/apps/tamberly.svg
    share/doc/tamberly/copyright
    share/doc/tamberly/changelog.gz
    share/man/man1/tamberly.1.gz
)
for path in "${expected[@]}"; do
    [ -f "$work/prefix/$path" ] || fail "cmake --install did not install $path"
done
[ -x "$work/prefix/bin/tamberly" ] || fail "the installed program is not executable"
file "$work/prefix/share/icons/hicolor/32x32/apps/tamberly.png" | grep -q "32 x 32" || fail "the icon is not 32 x 32"
grep -q '^Exec=tamberly$' "$work/prefix/share/applications/$app_id.desktop" || fail "Exec line"

(cd "$work" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(find "$work/package" -maxdepth 1 -name 'tamberly_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6printsupport6 libsodium23 libc6 qt6-translations-l10n; do
    grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
contents=$(dpkg-deb -c "$deb")
for path in "${expected[@]}"; do
    grep -q "\./usr/$path\$" <<<"$contents" || fail "the package lacks /usr/$path"
done
# Debian's checks: no error and no warning.
lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian reports the above"
echo "PASSED: $(basename "$deb") depends on: $depends"
