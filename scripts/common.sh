# Shared by ./run and ./test: install what is missing, configure and build into build/.

tamberly_packages_build=(cmake g++ ninja-build pkg-config qt6-base-dev libsodium-dev doctest-dev fonts-liberation2)
# What the end-to-end, printing and packaging tests use besides.
tamberly_packages_test=(python3 xvfb xdotool imagemagick cups printer-driver-cups-pdf poppler-utils
    desktop-file-utils appstream dpkg-dev file)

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

build_tamberly() {
    local werror=OFF
    [ -n "${CI:-}" ] && werror=ON
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBERLY_WERROR="$werror"
    cmake --build build
}
