#!/usr/bin/env bash
# The Debian package holds the installed tree under /usr, declares the
# libraries it needs (apt can satisfy them on this release), and its
# extracted program starts and paints a picture. Nothing is installed on the
# machine. Skips (77) without cpack or dpkg.
# Usage: deb_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/pictova_run.sh"
build=$1
command -v cpack >/dev/null && command -v dpkg-deb >/dev/null || { echo "SKIP: no cpack or dpkg"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { echo "FAIL: cpack"; tail -20 "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/pictova_*.deb 2>/dev/null | head -1)
check "a package named pictova_*.deb" "[ -n '$deb' ]"
[ -n "$deb" ] || exit 1
dpkg-deb -c "$deb" >"$work/list"
for f in ./usr/bin/pictova ./usr/libexec/pictova/pictova-decoder ./usr/share/locale/de/LC_MESSAGES/pictova.mo \
         ./usr/share/applications/pictova.desktop ./usr/share/icons/hicolor/scalable/apps/pictova.svg \
         ./usr/share/metainfo/io.github.pictova.Pictova.metainfo.xml; do
  check "$f in the package" "grep -q ' $f\$' '$work/list'"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libwx libfreeimage libcurl libc6; do
  check "depends on $lib" "echo '$depends' | grep -q '$lib'"
done

# A dry run: apt resolves the declared dependencies against this release.
if command -v apt-get >/dev/null; then
  apt-get install -s "$deb" >"$work/apt" 2>&1
  check "apt-get can install the package ($(tail -3 "$work/apt" | tr '\n' ' '))" \
    "grep -q '^Inst pictova ' '$work/apt'"
fi

dpkg-deb -x "$deb" "$work/root"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
convert -size 320x200 gradient:red-blue "$work/picture.png" || { echo "FAIL: cannot make the picture"; exit 1; }
unset PICTOVA_DECODER
PICTOVA_TRACE=1 "$work/root/usr/bin/pictova" "$work/picture.png" >"$work/stdout" 2>"$work/err" &
pid=$!
painted=$(wait_painted "$work/err" 320x200)
end_program "$pid"
check "the packaged program paints a picture" "[ -n '$painted' ]"
[ $fail -eq 0 ] || tail -20 "$work/err"
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
