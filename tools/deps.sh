# Installs the Debian packages the build needs, skipping what is already there.
# Sourced by play.sh and test.sh.

TP_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    nlohmann-json3-dev librecast-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libsdl2-dev libepoxy-dev libstb-dev fonts-dejavu-core
    # Mesa's software GL and its EGL, so that screenshots and render tests run with no display
    libgl1-mesa-dri libegl1 libegl-mesa0 libgles2
    # A virtual X server, so that CI also draws into a real X11 window and times the game's frame
    xvfb xauth
)

tp_install_deps() {
    local missing=()
    local p
    for p in "${TP_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

tp_jobs() {
    local n
    n=$(nproc 2>/dev/null || echo 2)
    echo "$n"
}
