#!/usr/bin/env bash
# Installs what is missing, builds Kestrum twice (warnings as errors, then with
# AddressSanitizer and UndefinedBehaviorSanitizer), runs every test in both
# builds and in a build without Qt, builds and checks the Debian packages,
# checks the formatting and runs the fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== format check"
bash scripts/format.sh --check

# The builds share one compiler cache, so the package and no-Qt builds below
# mostly reuse the objects of the first.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

echo "== build (warnings are errors)"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_WERROR=ON \
  "${launcher[@]}"
cmake --build build/ci -j "$jobs"
echo "== tests"
ctest --test-dir build/ci --output-on-failure -j "$jobs"

echo "== build and tests without Qt (-DKESTRUM_GUI=OFF)"
cmake -S . -B build/nogui -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_WERROR=ON \
  -DKESTRUM_GUI=OFF "${launcher[@]}"
cmake --build build/nogui -j "$jobs"
ctest --test-dir build/nogui --output-on-failure -j "$jobs"

echo "== Debian packages"
bash scripts/package-test.sh build/pkg

echo "== build (address and undefined behaviour sanitizers)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRUM_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build build/asan -j "$jobs"
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzzing"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
