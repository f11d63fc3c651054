#!/usr/bin/env bash
# The game in a browser: builds the WebAssembly version into build/web/site (a static site) and
# serves it on localhost.
#   tools/web.sh            build, then serve on http://localhost:8080/ (PORT=... for another)
#   tools/web.sh --build    build only (CI, scripts)
# Needs Debian's emscripten and nodejs; installs them when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/deps.sh"
tp_install_packages emscripten nodejs node-acorn cmake ninja-build nlohmann-json3-dev libstb-dev fonts-dejavu-core ccache

# emscripten's JS optimiser needs acorn, which Debian installs where only Debian's node looks.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's emscripten comes with its system libraries prebuilt in a frozen cache: use it as it is.
unset EM_CACHE

build="$root/build/web"
flags=(-DTP_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# No code host is reachable on the project's machines: the release archive of Recast/Detour
# beside the checkout stands in for the download when it is there.
archive="$root/../shared/third_party/recastnavigation-1.6.0.tar.gz"
if [ -f "$archive" ]; then
    flags+=(-DTP_RECAST_ARCHIVE="$archive")
fi
emcmake cmake -S "$root" -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(tp_jobs)"

site="$build/site"
rm -rf "$site"
mkdir -p "$site"
cp "$build"/trampoline-park.{js,wasm,data} "$site/"
cp "$root"/web/{index.html,manifest.webmanifest,icon.svg} "$site/"
# The service worker's cache is named after the build, so a new build replaces the old files.
version=$(cat "$site"/trampoline-park.{js,wasm,data} "$site"/index.html | sha256sum | cut -c1-16)
sed "s/@BUILD_VERSION@/$version/" "$root/web/sw.js" >"$site/sw.js"
echo "built $site (version $version)"

if [ "${1:-}" = "--build" ]; then
    exit 0
fi
port=${PORT:-8080}
echo "open http://localhost:$port/ (Ctrl-C stops the server)"
cd "$site"
exec python3 -m http.server "$port" --bind 127.0.0.1
