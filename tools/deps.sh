# Installs the Debian packages the build needs, skipping what is already there.
# Sourced by play.sh, test.sh and .ci/run.

TP_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    nlohmann-json3-dev librecast-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libsdl2-dev libepoxy-dev libstb-dev fonts-dejavu-core
    # OpenAL Soft plays the sound; sox measures a headless run's WAV in the tests
    libopenal-dev sox
    # Mesa's software GL and its EGL, so that screenshots and render tests run with no display
    libgl1-mesa-dri libegl1 libegl-mesa0 libgles2
    # A virtual X server, so that CI also draws into a real X11 window and times the game's frame
    xvfb xauth
)

# The browser build and its tests: Debian's emscripten (and the acorn its optimiser needs), node,
# and the Chromium that playwright-core (tests/web, from npm) drives.
TP_WEB_TEST_PACKAGES=(emscripten node-acorn nodejs chromium fonts-dejavu-core ccache)

# Tools CI runs besides the build: the formatting check wants Debian 12's clang-format, version 14.
TP_CI_PACKAGES=(clang-format)

tp_install_deps() {
    tp_install_packages "${TP_PACKAGES[@]}"
}

# Installs those of the given packages that are not installed yet.
tp_install_packages() {
    local missing=()
    local p
    for p in "$@"; do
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
