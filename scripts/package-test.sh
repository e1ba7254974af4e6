#!/usr/bin/env bash
# Builds the Debian packages and checks them without touching this machine's
# system: their fields and contents, the library's soname, lintian, and an
# installation into a fresh, empty root with `dpkg --root`, where the
# installed kestrum runs, `man -w` finds its page, the shell completion
# answers, a ten-line program builds against the library through pkg-config,
# and removing the packages leaves nothing of theirs behind.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/pkg}
bash scripts/package.sh "$build" >/dev/null
version=$(sed -n 's/^project(Kestrum VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=usr/lib/$multiarch

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then echo "ok: $what"; else fail "$what"; fi
}

deb() { echo "$build/${1}_${version}_${arch}.deb"; }
for p in kestrum orbek libtarnel-dev; do
  [ -f "$(deb "$p")" ] || { echo "FAIL: $(deb "$p") was not built" >&2; exit 1; }
done

# Fields and dependencies.
field() { dpkg-deb -f "$(deb "$1")" "$2"; }
check "kestrum depends on the C++ runtime" grep -q libstdc++6 <<<"$(field kestrum Depends)"
check "kestrum does not depend on Qt" bash -c "! grep -qi qt <<<'$(field kestrum Depends)'"
check "orbek depends on kestrum $version" grep -qF "kestrum (= $version)" <<<"$(field orbek Depends)"
check "orbek depends on Qt 6 Widgets" grep -q libqt6widgets6 <<<"$(field orbek Depends)"
check "libtarnel-dev depends on kestrum $version" \
  grep -qF "kestrum (= $version)" <<<"$(field libtarnel-dev Depends)"
check "libtarnel-dev is in section libdevel" test "$(field libtarnel-dev Section)" = libdevel
for p in kestrum orbek libtarnel-dev; do
  check "$p has a maintainer" grep -q '<.*@.*>' <<<"$(field "$p" Maintainer)"
  check "$p has a long description" test "$(field "$p" Description | wc -l)" -ge 3
done
check "the change log is of version $version" \
  grep -q "^kestrum ($version)" packaging/changelog

# Contents: what each package holds and what it must not hold.
contents() { dpkg-deb -c "$(deb "$1")" | awk '{print $6}' | sed 's|^\./||'; }
has() { grep -qxF "$2" <<<"$(contents "$1")"; }
for f in usr/bin/kestrum "$libdir/libtarnel.so.1" "$libdir/libtarnel.so.$version" \
    usr/share/man/man1/kestrum.1.gz usr/share/bash-completion/completions/kestrum \
    usr/share/zsh/vendor-completions/_kestrum usr/share/doc/kestrum/metrics.md \
    usr/share/doc/kestrum/copyright usr/share/doc/kestrum/changelog.gz; do
  check "kestrum holds $f" has kestrum "$f"
done
for f in usr/bin/orbek usr/share/man/man1/orbek.1.gz usr/share/kestrum/orbek-help.html \
    usr/share/applications/orbek.desktop usr/share/icons/hicolor/scalable/apps/orbek.svg \
    usr/share/doc/orbek/copyright; do
  check "orbek holds $f" has orbek "$f"
done
for f in usr/include/tarnel.h "$libdir/pkgconfig/tarnel.pc" "$libdir/libtarnel.so" \
    usr/share/doc/libtarnel-dev/copyright; do
  check "libtarnel-dev holds $f" has libtarnel-dev "$f"
done
check "kestrum holds no unversioned library link" bash -c "! dpkg-deb -c $(deb kestrum) | grep -q 'libtarnel\.so '"
check "no package holds the internal header" \
  bash -c "! dpkg-deb -c $(deb libtarnel-dev) | grep -q function_place"

# lintian: no errors (warnings are listed).
if command -v lintian >/dev/null; then
  lintian_out=$(lintian --fail-on error "$build"/*_"$version"_*.deb 2>&1) && status=0 || status=$?
  [ -n "$lintian_out" ] && echo "$lintian_out"
  if [ "$status" -eq 0 ]; then echo "ok: lintian reports no errors"; else fail "lintian"; fi
else
  fail "lintian is not installed"
fi

# A fresh root with an empty package database.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The packages' maintainer scripts do nothing (the library cache is renewed by
# a trigger), so running them outside the root touches nothing of this machine.
install_in_root() {
  dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless \
    --log=/dev/null "$@" >/dev/null 2>&1
}
check "dpkg installs the three packages into a fresh root" \
  install_in_root -i "$(deb kestrum)" "$(deb orbek)" "$(deb libtarnel-dev)"

run_env=(env LD_LIBRARY_PATH="$root/$libdir")
# kestrum carries the analyzer's objects; the desktop program loads the library.
check "the installed orbek loads the installed library" \
  grep -q "libtarnel.so.1 => $root/$libdir/" <<<"$("${run_env[@]}" ldd "$root/usr/bin/orbek")"
check "SONAME is libtarnel.so.1" \
  grep -q 'SONAME.*\[libtarnel\.so\.1\]' <<<"$(readelf -d "$root/$libdir/libtarnel.so.$version")"
check "kestrum --version says $version" \
  test "$("${run_env[@]}" "$root/usr/bin/kestrum" --version)" = "kestrum $version"
check "man -w kestrum finds the page" \
  test "$(MANPATH="$root/usr/share/man" man -w kestrum)" = "$root/usr/share/man/man1/kestrum.1.gz"
check "the manual pages format without warnings" bash -c \
  "for p in kestrum orbek; do w=\$(MANWIDTH=80 man --warnings -l $root/usr/share/man/man1/\$p.1.gz 2>&1 >/dev/null); [ -z \"\$w\" ] || { echo \"\$w\"; exit 1; }; done"

# The bash completion offers option names and the values of an option.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kestrum
           printf "%s\n" "${COMPREPLY[@]}"' _ "$root/usr/share/bash-completion/completions/kestrum" "$@"
}
check "bash completes --la to --lang" test "$(complete_words kestrum --la)" = "--lang"
check "bash completes the values of --format" \
  test "$(complete_words kestrum --format '' | tr '\n' ' ')" = "text csv json sarif checkstyle "
if command -v zsh >/dev/null; then
  check "the zsh completion parses" zsh -n "$root/usr/share/zsh/vendor-completions/_kestrum"
fi

# A ten-line program built against the installed library through pkg-config.
work=$root/tmp/compile
mkdir -p "$work"
cat >"$work/lines.cpp" <<'PROGRAM'
#include <cstdio>
#include <tarnel.h>
int main(int argc, char** argv) {
    mtrc_lines* r = argc > 1 ? mtrc_code_Analyze(argv[1], 0, 0, 0) : nullptr;
    if (!r)
        return 1;
    std::printf("%d lines, %d effective\n", r->lines, r->effective);
    mtrc_code_Release(r);
    return 0;
}
PROGRAM
printf 'int main()\n{\n    return 0; // done\n}\n' >"$work/sample.cpp"
pc_env=(env PKG_CONFIG_LIBDIR="$root/$libdir/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root")
check "pkg-config knows tarnel $version" test "$("${pc_env[@]}" pkg-config --modversion tarnel)" = "$version"
# shellcheck disable=SC2046
check "a program builds with pkg-config --cflags --libs tarnel" \
  g++ -std=c++20 -o "$work/lines" "$work/lines.cpp" $("${pc_env[@]}" pkg-config --cflags --libs tarnel)
check "the program measures a file with the library" \
  test "$("${run_env[@]}" "$work/lines" "$work/sample.cpp")" = "4 lines, 2 effective"

# Removing the packages takes their files away again.
check "dpkg removes the three packages" install_in_root -P orbek libtarnel-dev kestrum
check "nothing of the packages is left" \
  bash -c "[ -z \"\$(find $root/usr -type f -o -type l 2>/dev/null)\" ]"

if [ "$failures" -gt 0 ]; then
  echo "package test: $failures check(s) failed" >&2
  exit 1
fi
echo "package test: all checks passed"
