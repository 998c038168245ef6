#!/usr/bin/env bash
# A build configured with another vendor, contact, home page and id shows them everywhere: in the About
# box, the Debian package's control file, copyright and changelog, the AppStream metadata and the
# desktop entry's name, and nothing of the defaults is left in the package.
#   check_identity.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

vendor="Someone Else"
contact=someone@identity.test
homepage=https://identity.test/tamberly
app_id=io.github.someone.Tamberly

# No build type: the quickest build, and only what the checks run.
cmake -S "$source_dir" -B "$work/build" -G Ninja -DTAMBERLY_VENDOR="$vendor" -DTAMBERLY_CONTACT="$contact" \
    -DTAMBERLY_HOMEPAGE="$homepage" -DTAMBERLY_APP_ID="$app_id" >/dev/null
cmake --build "$work/build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target core_tests tamberly tamberly_package_docs >/dev/null

# The About box's text, made by the core from the build's setting.
about=$("$work/build/tests/core/core_tests" --test-case='about:*' --source-file='*test_main_window.cpp') ||
    fail "the About box does not show $contact: $about"
grep -q 'test cases: 1 | 1 passed' <<<"$about" || fail "the About box's test did not run: $about"

(cd "$work" && cpack -G DEB --config "$work/build/CPackConfig.cmake" -B "$work/package" >/dev/null 2>&1)
deb=$(find "$work/package" -maxdepth 1 -name 'tamberly_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ "$maintainer" = "$vendor <$contact>" ] || fail "the package's maintainer is $maintainer"
package_homepage=$(dpkg-deb -f "$deb" Homepage)
[ "$package_homepage" = "$homepage" ] || fail "the package's home page is $package_homepage"

dpkg-deb -x "$deb" "$work/root"
share=$work/root/usr/share
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry named $app_id.desktop: $(ls "$share/applications")"
[ -f "$metainfo" ] || fail "no AppStream metadata named $app_id.metainfo.xml: $(ls "$share/metainfo")"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"
for line in "<id>$app_id</id>" "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "<url type=\"homepage\">$homepage</url>" "<image>$homepage/main-window.png</image>" \
    "<developer_name>$vendor</developer_name>" "<update_contact>$contact</update_contact>"; do
    grep -qF "$line" "$metainfo" || fail "the AppStream metadata lacks $line"
done
grep -qxF "Upstream-Contact: $vendor <$contact>" "$share/doc/tamberly/copyright" || fail "the copyright's contact"
grep -qxF "Copyright: 2026 $vendor" "$share/doc/tamberly/copyright" || fail "the copyright's holder"
zcat "$share/doc/tamberly/changelog.gz" | grep -qF -- "-- $vendor <$contact>  " || fail "the changelog's maintainer"

# Nothing of the defaults anywhere in the package, the program included.
left=$(grep -rlaE 'example\.org|Tamberly developers' "$work/root" || true)
[ -z "$left" ] || fail "the defaults are still in: $left"
echo "PASSED: $vendor <$contact>, $homepage and $app_id everywhere"
