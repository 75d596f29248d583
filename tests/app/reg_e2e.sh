#!/usr/bin/env bash
# "pictova reg all" in a fresh HOME makes pictova.desktop the default for the
# picture types in the user's mimeapps.list and keeps the earlier default;
# "pictova unreg all" gives that default back. Twice changes nothing more.
# Usage: reg_e2e.sh PICTOVA
set -u
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications"
apps="$XDG_CONFIG_HOME/mimeapps.list"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other %%f\nMimeType=image/jpeg;\n' \
  >"$XDG_DATA_HOME/applications/other.desktop"
printf '[Default Applications]\nimage/jpeg=other.desktop;\ntext/plain=editor.desktop;\n' >"$apps"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
run() {
  timeout 60 "$exe" hide "$@" >"$work/out" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then echo "FAIL: pictova $* ended with $rc"; cat "$work/out"; fail=1; fi
}

run reg all
check "image/jpeg opens with pictova.desktop" "grep -qx 'image/jpeg=pictova.desktop;' '$apps'"
check "image/png opens with pictova.desktop" "grep -qx 'image/png=pictova.desktop;' '$apps'"
check "other types are kept" "grep -qx 'text/plain=editor.desktop;' '$apps'"
check "the desktop entry is written" "grep -q '^Exec=.*pictova %f' '$XDG_DATA_HOME/applications/pictova.desktop'"
check "the earlier default is remembered" "grep -q 'other.desktop' '$XDG_CONFIG_HOME/pictova/registry.ini'"
check "no association for folders is made the default" "! grep -q '^inode/directory' '$apps'"
if command -v xdg-mime >/dev/null; then
  check "xdg-mime agrees" "[ \"\$(xdg-mime query default image/jpeg)\" = pictova.desktop ]"
fi
cp "$apps" "$work/taken"
run reg all
check "reg twice changes nothing more" "cmp -s '$apps' '$work/taken'"

run unreg all
check "image/jpeg opens with other.desktop again" "grep -qx 'image/jpeg=other.desktop;' '$apps'"
check "no line of ours is left" "! grep -q pictova '$apps'"
check "the desktop entry is gone" "[ ! -e '$XDG_DATA_HOME/applications/pictova.desktop' ]"
cp "$apps" "$work/given"
run unreg all
check "unreg twice changes nothing more" "cmp -s '$apps' '$work/given'"
[ $fail -eq 0 ] || cat "$apps"
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
