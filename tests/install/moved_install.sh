#!/usr/bin/env bash
# The installed tree as a user gets it, moved after installing: every file of the desktop's
# (entry, metadata, icons, manual page, license) is there, the binary names no folder of the
# build, finds its data from its own location and plays the first icon from it, and --app-data
# still wins over that.
#   moved_install.sh CMAKE BUILD_DIR DATA_DIR APP_ID VERSION SOURCE_DIR
set -euo pipefail
cmake=$1 build=$2 data=$3 id=$4 version=$5 source=$6
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "moved_install: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$tmp/first" --strip >/dev/null
mv "$tmp/first" "$tmp/moved"
tree=$tmp/moved
for f in bin/tintwise share/tintwise/game_data_pretty.json share/tintwise/Resources/credits.txt \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/16x16/apps/$id.png \
  share/icons/hicolor/256x256/apps/$id.png share/icons/hicolor/512x512/apps/$id.png \
  share/doc/tintwise/copyright share/doc/tintwise/credits.txt share/doc/tintwise/changelog.gz; do
  [[ -f $tree/$f ]] || fail "not installed: $f"
done
if command -v help2man >/dev/null; then
  zcat "$tree/share/man/man6/tintwise.6.gz" >"$tmp/tintwise.6"
  grep -q -F 'app\-data' "$tmp/tintwise.6" || fail "the manual page lacks the options of --help"
fi
grep -q "OpenMoji" "$tree/share/doc/tintwise/copyright" || fail "the copyright names no OpenMoji"
grep -q "CC-BY-SA-4.0" "$tree/share/doc/tintwise/copyright" || fail "no CC BY-SA 4.0 terms"

# Nothing of the build machine's folders is baked into the binary.
for folder in "$(cd "$build" && pwd -P)" "$(cd "$source" && pwd -P)" "$(cd "$data" && pwd -P)"; do
  if grep -q -a -F "$folder" "$tree/bin/tintwise"; then fail "the binary names $folder"; fi
done

[[ $("$tree/bin/tintwise" --version) == "tintwise $version" ]] || fail "--version: $("$tree/bin/tintwise" --version)"
python3 "$source/tools/play_first_icon.py" "$tree/bin/tintwise" --expect-data "$tree/share/tintwise"
python3 "$source/tools/play_first_icon.py" "$tree/bin/tintwise" --expect-data "$data" --app-data "$data"
# With its data gone the game says where it looked, at once.
mv "$tree/share/tintwise" "$tree/share/elsewhere"
"$tree/bin/tintwise" --headless --fixed-step 0.05 --data-dir "$tmp/user" --script - \
  <<<"quit" >/dev/null 2>"$tmp/err" || true
grep -q "no data folder at '$tree/bin/data'" "$tmp/err" ||
  fail "no error line for the missing data folder: $(head -3 "$tmp/err")"
echo "moved_install: ok"
