#!/usr/bin/env bash
# Builds Orbek, starts it under a virtual X server with settings of its own
# (never the user's) on a project of real C code, measures it, sorts the list
# by "max CC" with the Functions pane and the chart open, and saves a picture
# of its main window as docs/screenshot.png.
#
#   bash scripts/screenshot.sh [TREE]
#
# TREE  the sources to measure: by default the kernel's lib/ folder when the
#       unpacked kernel source is there, otherwise this repository's analysis/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

tree="${1:-}"
if [ -z "$tree" ]; then
  tree=/work/kernel/linux-source-6.1/lib
  [ -d "$tree" ] || tree="$PWD/analysis"
fi
tree="$(cd "$tree" && pwd)"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUM_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target orbek

config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
# A window that fills the virtual screen, with the Functions pane and the
# chart open; everything else starts as on a first run.
mkdir -p "$config/Brevant"
cat > "$config/Brevant/Kestrum.conf" <<'CONF'
[Settings]
WndPosLeft=0
WndPosTop=0
WndPosRight=1440
WndPosBottom=900
ShowFunctions=8
ShowChart=8
CONF

# The project: one directory source with its subfolders, C sources and headers.
project="$config/sources.qvd"
printf 'SOURCE_EXT C;H\r\nSOURCE_SUB 1\r\nSOURCE_DIR 1%s/\r\n' "$tree" > "$project"

mkdir -p docs
XDG_CONFIG_HOME="$config" ORBEK_SCREENSHOT="$PWD/docs/screenshot.png" \
  xvfb-run -a -s "-screen 0 1440x900x24" build/release/bin/orbek "$project"
echo "saved docs/screenshot.png ($tree)"
