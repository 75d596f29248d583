#!/usr/bin/env bash
# An installed tree in a temporary prefix holds what a desktop expects, starts,
# decodes through its installed decoder and speaks German from its installed
# catalogue.
# Usage: install_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/pictova_run.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { echo "FAIL: cmake --install"; cat "$work/install.log"; exit 1; }
for f in bin/pictova libexec/pictova/pictova-decoder share/locale/de/LC_MESSAGES/pictova.mo \
         share/applications/pictova.desktop share/icons/hicolor/scalable/apps/pictova.svg \
         share/icons/hicolor/48x48/apps/pictova.png share/icons/hicolor/256x256/apps/pictova.png \
         share/metainfo/io.github.pictova.Pictova.metainfo.xml; do
  check "$f is installed" "[ -e '$prefix/$f' ]"
done
check "nothing else beside the program" "[ \$(ls '$prefix/bin' | wc -l) -eq 1 ]"
if command -v desktop-file-validate >/dev/null; then
  check "desktop entry is valid" "desktop-file-validate '$prefix/share/applications/pictova.desktop'"
fi
if command -v appstreamcli >/dev/null; then
  check "metainfo is valid" \
    "appstreamcli validate --no-net '$prefix/share/metainfo/io.github.pictova.Pictova.metainfo.xml' >/dev/null"
fi

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
convert -size 320x200 gradient:red-blue "$work/picture.jpg" || { echo "FAIL: cannot make the picture"; exit 1; }
unset PICTOVA_DECODER LC_ALL LC_MESSAGES LANGUAGE
# A German locale of our own: the desktop's language decides the catalogue.
mkdir -p "$work/locale"
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" >/dev/null 2>&1 ||
  { echo "FAIL: cannot make a German locale"; exit 1; }
LOCPATH="$work/locale" LANG=de_DE.UTF-8 PICTOVA_TRACE=1 "$prefix/bin/pictova" "$work/picture.jpg" \
  >"$work/out" 2>"$work/err" &
pid=$!
painted=$(wait_painted "$work/err" 320x200)
decoders=""
for child in $(pgrep -P "$pid"); do decoders="$decoders $(readlink "/proc/$child/exe")"; done
end_program "$pid"
check "the picture is painted" "[ -n '$painted' ]"
check "the installed decoder runs (found:$decoders)" \
  "echo '$decoders' | grep -q '$prefix/libexec/pictova/pictova-decoder'"
check "the German catalogue is in force" "grep -q 'SetLanguage: de.* in force' '$work/err'"
[ $fail -eq 0 ] || tail -20 "$work/err"
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
