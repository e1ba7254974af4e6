#!/usr/bin/env bash
# Builds the Debian packages kestrum, orbek and libtarnel-dev with CPack into
# build/pkg (or the folder given as the first argument) and lists them.
# The build installs under /usr, as Debian packages do; it has no tests.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/pkg}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_WERROR=ON \
  -DKESTRUM_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }
ls -1 "$build"/*.deb
