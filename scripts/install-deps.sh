#!/usr/bin/env bash
# Installs the Debian 12 packages Pictova needs to build, run and test.
# Usage: scripts/install-deps.sh [build|run|test|fuzz]...   (default: build, run, test)
# "fuzz" (clang and libFuzzer, for fuzz/run.sh) is never installed by default.
set -euo pipefail

build=(cmake g++ make pkg-config gettext libwxgtk3.2-dev libgtk-3-dev libfreeimage-dev
       libturbojpeg0-dev libjpeg62-turbo-dev libcurl4-openssl-dev libglib2.0-dev libgtest-dev libarchive-dev
       zlib1g-dev libcpp-httplib-dev libssl-dev libx11-dev)
run=(fontconfig fonts-dejavu-core adwaita-icon-theme hicolor-icon-theme librsvg2-common
     xdg-utils xvfb xauth gsettings-desktop-schemas)
test=(xvfb xauth x11-utils xdotool openbox xclip imagemagick libimage-exiftool-perl zip ghostscript poppler-utils
      dbus dbus-x11 openssl python3 libarchive-tools p7zip-full xz-utils bzip2 zstd
      libglib2.0-bin shared-mime-info desktop-file-utils appstream dpkg-dev locales)
fuzz=(clang libclang-rt-14-dev)

want=()
[ $# -eq 0 ] && set -- build run test
for group in "$@"; do
  case "$group" in
    build) want+=("${build[@]}") ;;
    run) want+=("${run[@]}") ;;
    test) want+=("${test[@]}") ;;
    fuzz) want+=("${build[@]}" "${fuzz[@]}") ;;
    *) echo "unknown package group: $group" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
