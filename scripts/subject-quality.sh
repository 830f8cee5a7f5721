#!/usr/bin/env bash
# Subject detection on real photographs: fetches Debian packages holding photographs into a
# cache, unpacks them and runs vantrel-subject on the annotated photographs of
# subject-quality.tsv beside this script. Not part of CI (it downloads).
# Usage: subject-quality.sh [BUILD_DIR] [--draw DIR]   (--draw writes each mask and annotation as a PNG)
#
# The Plasma wallpapers and the OpenCV documentation's pictures are left out on purpose: they
# are kept for an independent check.
set -euo pipefail
. "$(dirname "$0")/quality-photographs.sh"

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
shift || true
cache=${QUALITY_CACHE:-$build/quality-cache}
packages=(python3-skimage python-matplotlib-data python3-sklearn qtbase5-examples mate-backgrounds tuxpaint-data scribus-template kphotoalbum
  lomiri-wallpapers-16.04 lomiri-wallpapers-20.04 gimp-help-en lxqt-themes puzzle-jigsaw tuxtype-data
  libjs-jquery-colorbox libjs-slimbox libjs-cropper libjs-jquery-backstretch palapeli-data imagemagick-6-doc
  gcompris-qt-data webp jigzo-data libjpeg-turbo-progs)

fetch_photographs "$cache" "${packages[@]}"

# GCompris keeps its photographs as WebP inside Qt resource bundles, jigzo its puzzles' in a file
# of its own: unpacked once, with the unpacked webp and libjpeg-turbo-progs packages' tools.
unpack="$here/unpack-photographs.py"
jigzo="$cache/root/usr/share/games/jigzo"
[ -e "$jigzo/photographs/.unpacked" ] || {
  python3 "$unpack" pzl "$jigzo/photographs" "$cache/root/usr/bin/jpegtran" "$jigzo"/puzzles/00_default/*.pzl &&
    touch "$jigzo/photographs/.unpacked"
}
photos="$cache/root/usr/share/gcompris-qt/photographs"
if [ ! -e "$photos/.decoded" ]; then
  python3 "$unpack" rcc "$photos" "$cache"/root/usr/share/gcompris-qt/rcc/{erase,explore_farm_animals,explore_world_animals}.rcc
  find "$photos" -name '*.webp' -print0 | while IFS= read -r -d '' f; do
    "$cache/root/usr/bin/dwebp" -quiet "$f" -o "${f%.webp}.png" && rm "$f"
  done
  touch "$photos/.decoded"
fi

cmake --build "$build" --target vantrel-subject >/dev/null
"$build/bench/vantrel-subject" "$here/subject-quality.tsv" "$cache/root" "$@"
