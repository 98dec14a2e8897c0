#!/usr/bin/env bash
# The .deb as a user gets it: builds it from a build tree (make package), checks it and its
# desktop files with their own validators, installs it with apt-get (which pulls what it
# depends on), plays the first icon with the installed game started as the menu entry starts it,
# checks --version, then removes it and checks that nothing of it is left in /usr.
#
#   tools/package_check.sh [BUILD]     BUILD: a configured build tree (default: build)
#
# It installs into this machine's /usr for the few seconds of the check (as root, else through
# sudo), and removes the package again even when a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
fail() { echo "package_check: $*" >&2; exit 1; }

tools/setup.sh package
cmake --build "$build" --target package
debs=("$build"/package/tintwise_*.deb)
((${#debs[@]} == 1)) || fail "expected one package in $build/package, found: ${debs[*]}"
deb=$(realpath "${debs[0]}")
version=$(dpkg-deb -f "$deb" Version)
echo "package_check: $deb ($version)"

lintian --fail-on error "$deb"
tmp=$(mktemp -d)
installed=0
cleanup() {
  if ((installed)); then "${sudo[@]}" apt-get remove --purge -y -qq tintwise >/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$tmp/unpacked"
desktop-file-validate "$tmp"/unpacked/usr/share/applications/*.desktop
appstreamcli validate --no-net "$tmp"/unpacked/usr/share/metainfo/*.metainfo.xml

if dpkg-query -W -f='${Status}' tintwise 2>/dev/null | grep -q "ok installed"; then
  fail "tintwise is installed on this machine already; remove it first"
fi
installed=1
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$deb"
dpkg-query -L tintwise >"$tmp/files"

[[ $(command -v tintwise) == /usr/bin/tintwise ]] || fail "tintwise is not on the PATH"
[[ $(tintwise --version) == "tintwise $version" ]] || fail "--version says '$(tintwise --version)'"
# The menu entry's command, as a desktop starts it.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/*tintwise*.desktop)
read -r -a command_line <<<"$exec_line"
python3 tools/play_first_icon.py "$(command -v "${command_line[0]}")" \
  --expect-data /usr/share/tintwise "${command_line[@]:1}"

"${sudo[@]}" apt-get remove --purge -y -qq tintwise >/dev/null
installed=0
left=()
while read -r path; do
  [[ $path == /usr/* && -e $path && ! -d $path ]] && left+=("$path")
done <"$tmp/files"
for dir in /usr/share/tintwise /usr/share/doc/tintwise; do [[ -e $dir ]] && left+=("$dir"); done
while read -r path; do left+=("$path"); done < <(find /usr -name '*tintwise*' 2>/dev/null)
((${#left[@]} == 0)) || fail "left in /usr after removing the package: ${left[*]}"
echo "package_check: built, validated, installed, played, removed cleanly"
