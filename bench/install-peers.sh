#!/usr/bin/env bash
# Installs the other picture viewers bench/startup.sh times side by side with
# pictova. They are needed by that benchmark only, never by the program or its
# tests, so they live here and not among the build dependencies. Run as root
# (or with sudo); a peer that fails to install is reported and skipped, and
# the benchmark leaves out whatever is missing.
# Usage: bench/install-peers.sh [PACKAGE...]   (default: all six peers)
set -uo pipefail
peers=("$@")
[ ${#peers[@]} -gt 0 ] || peers=(feh eog geeqie gthumb ristretto qimgv)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq || echo "apt-get update failed; trying the package lists at hand" >&2
# The benchmark gives the peers a session bus of their own (several of them
# register there or keep their settings behind it).
if ! command -v dbus-run-session >/dev/null; then
  $sudo apt-get install -y -qq --no-install-recommends dbus-bin >/dev/null ||
    echo "could not install dbus-run-session (dbus-bin)" >&2
fi
status=0
for p in "${peers[@]}"; do
  if $sudo apt-get install -y -qq --no-install-recommends "$p" >/dev/null; then
    echo "installed $p"
  else
    echo "could not install $p: bench/startup.sh will skip it" >&2
    status=1
  fi
done
exit $status
