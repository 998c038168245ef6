# Shared by ./run and ./test: install what is missing, configure and build into build/.

# Qt's private headers let a view test turn accessibility on, as a screen reader does.
tamberly_packages_build=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-base-private-dev libxcb1-dev libsodium-dev fonts-liberation2 fonts-dejavu-core doctest-dev)
# What the end-to-end, printing and packaging tests use besides; the Windows program's run under Wine,
# which loads libcups2 at run time to print; setfacl and getfacl for the access-list test; a session
# bus for every end-to-end run, with the accessibility bus, and dbus-send to read the password box as a
# screen reader does.
tamberly_packages_test=(python3 xvfb xdotool imagemagick cups printer-driver-cups-pdf poppler-utils
    desktop-file-utils appstream dpkg-dev lintian file clang libclang-rt-14-dev
    libcups2 locales x11-utils ghostscript xclip acl e2fsprogs dbus-daemon dbus-bin at-spi2-core ntfs-3g)
# The Windows program: the cross compiler, Wine to run its tests, a window manager for Wine's windows,
# NSIS to make its installer, osslsigncode and openssl to sign it (the signing test makes a
# throwaway certificate).
tamberly_packages_windows=(g++-mingw-w64-x86-64-posix wine wine64 openbox imagemagick xvfb nsis osslsigncode openssl)

# Installs the Debian packages given that are not installed yet; nothing when all are present.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    # sudo starts from a clean environment, so the variable goes through env.
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

werror_setting() {
    if [ -n "${CI:-}" ]; then echo ON; else echo OFF; fi
}

# With a target, only that target and what it needs (./run builds the program alone).
build_tamberly() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBERLY_WERROR="$(werror_setting)"
    cmake --build build ${1:+--target "$1"}
}

# The Windows program and its tests, cross-built with mingw-w64 into build-windows/; the tests run
# under Wine.
build_windows() {
    cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBERLY_WERROR="$(werror_setting)"
    cmake --build build-windows
}

# The unit tests once more, with AddressSanitizer and UndefinedBehaviorSanitizer.
build_sanitized() {
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAMBERLY_SANITIZE=ON \
        -DTAMBERLY_WERROR="$(werror_setting)"
    cmake --build build-asan
}

# The core's fuzz targets, built with clang's libFuzzer.
build_fuzzers() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBERLY_FUZZ=ON \
        -DTAMBERLY_WERROR="$(werror_setting)"
    cmake --build build-fuzz
}
