#!/usr/bin/env bash
# Renders the program's artwork from the SVG drawings in this folder.
# Needs these Debian packages: librsvg2-bin (rsvg-convert), imagemagick (convert)
# and libjpeg-turbo-progs (cjpeg).
#
#   toolbar pictures  back, forward, home, refresh .svg -> ../images/NAME.jpg
#                     29 x 28, on white, baseline JPEG, quality 95, 4:4:4; and
#                     for screens of scale 2 and 3 ../images/NAME@2x.jpg (58 x 56)
#                     and NAME@3x.jpg (87 x 84), shown in the same 29 x 28
#   application icon  zolvat-x-change.svg -> ../icons/zolvat-x-change-{32,48,128}.png
#                     (RGBA, transparent background) and a copy of the SVG; and
#                     the 32 x 32 icon for screens of scale 2 and 3,
#                     zolvat-x-change-32@2x.png (64 x 64) and -32@3x.png (96 x 96)
#   error icon        dialog-error.svg -> ../icons/dialog-error-48.png, for the
#                     error box where the icon theme has none
#
# The rendered files are kept in git, so building the program does not need
# these tools; run this script again after changing a drawing.
set -euo pipefail

art=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
images="$art/../images"
icons="$art/../icons"
mkdir -p "$images" "$icons"

for tool in rsvg-convert convert cjpeg; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "render.sh: $tool is missing (apt-get install librsvg2-bin imagemagick libjpeg-turbo-progs)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Toolbar pictures: render at their real size, lay them on plain white (no
# transparency is left), then encode as an 8-bit, three-component, baseline
# (not progressive) JPEG without chroma subsampling.
for name in back forward home refresh; do
    for scale in 1 2 3; do
        suffix=$([ "$scale" = 1 ] || echo "@${scale}x")
        rsvg-convert --width $((29 * scale)) --height $((28 * scale)) --format png \
            --output "$work/$name.png" "$art/$name.svg"
        convert "$work/$name.png" -background '#ffffff' -alpha remove -alpha off \
            -depth 8 -type TrueColor "ppm:$work/$name.ppm"
        cjpeg -baseline -quality 95 -sample 1x1 \
            -outfile "$images/$name$suffix.jpg" "$work/$name.ppm"
    done
done

# Application icon: PNGs with an alpha channel on a transparent background.
for size in 32 48 128; do
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$icons/zolvat-x-change-$size.png" "$art/zolvat-x-change.svg"
done
for scale in 2 3; do
    rsvg-convert --width $((32 * scale)) --height $((32 * scale)) --format png \
        --output "$icons/zolvat-x-change-32@${scale}x.png" "$art/zolvat-x-change.svg"
done
cp "$art/zolvat-x-change.svg" "$icons/zolvat-x-change.svg"
rsvg-convert --width 48 --height 48 --format png \
    --output "$icons/dialog-error-48.png" "$art/dialog-error.svg"

echo "render.sh: artwork rendered into $(cd "$images" && pwd) and $(cd "$icons" && pwd)"
