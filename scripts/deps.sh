#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Kestrum needs.
# Only what is missing is installed, so a second run does not touch the network.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config binutils
  # kestrum: git's ignore rules
  libgit2-dev
  # tests, sanitizers and the fuzzer (git makes the test repositories,
  # jsonschema checks the SARIF output)
  git python3-jsonschema
  googletest libgtest-dev clang libclang-rt-14-dev llvm clang-format
  # the desktop program
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  qt6-charts-dev libqt6opengl6-dev
  # headless and screenshot checks
  xvfb xauth imagemagick fonts-dejavu-core
  # Debian packages and their checks: dependencies, lintian, manual pages,
  # the zsh completion; ccache lets the extra builds reuse the first one
  dpkg-dev lintian man-db zsh ccache
  # the benchmark scripts time their runs with /usr/bin/time
  time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
