#!/usr/bin/env bash
# Draws Quorvela's logos and program icon into assets/. Each picture is written as SVG, then
# rendered by rsvg-convert at the size the windows are designed for and at twice that size
# (name@2x.png, which Qt takes on screens at 2x). The emblem is an open book in navy under a
# pair of scales in green. The logos keep a 256-colour palette (PNG8). The icon is kept as SVG
# too (the scalable icon) and rendered at the usual icon sizes.
# Run it again after changing the drawing and commit the pictures it writes.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null && command -v convert >/dev/null ||
  scripts/install-deps.sh librsvg2-bin imagemagick
out=assets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
navy='#1d2b5a'
green='#2e8b57'
font="font-family=\"DejaVu Sans\""

# The emblem in a 40x40 box whose top-left corner is (x, y).
emblem() {
  cat <<SVG
<g transform="translate($1 $2)">
  <g stroke="$green" stroke-width="2" fill="none">
    <line x1="20" y1="3" x2="20" y2="22"/><line x1="7" y1="7" x2="33" y2="7"/>
    <line x1="7" y1="7" x2="3" y2="16"/><line x1="7" y1="7" x2="11" y2="16"/>
    <line x1="33" y1="7" x2="29" y2="16"/><line x1="33" y1="7" x2="37" y2="16"/>
  </g>
  <g fill="$green">
    <path d="M 2,16 L 12,16 Q 7,21 2,16 Z"/><path d="M 28,16 L 38,16 Q 33,21 28,16 Z"/>
    <circle cx="20" cy="3" r="2"/>
  </g>
  <g fill="$navy">
    <polygon points="1,25 19,28 19,39 1,36"/><polygon points="21,28 39,25 39,36 21,39"/>
  </g>
  <g stroke="white" stroke-width="1">
    <line x1="4" y1="29" x2="16" y2="31"/><line x1="24" y1="31" x2="36" y2="29"/>
    <line x1="4" y1="32" x2="16" y2="34"/><line x1="24" y1="34" x2="36" y2="32"/>
  </g>
</g>
SVG
}

# svg WIDTH HEIGHT BODY: a picture of WIDTH x HEIGHT pixels at 96 dpi.
svg() {
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n%s\n</svg>\n' \
    "$1" "$2" "$1" "$2" "$3"
}

text() {  # text X Y SIZE WEIGHT COLOUR WORDS
  printf '<text x="%s" y="%s" font-size="%s" font-weight="%s" fill="%s" %s>%s</text>' "$1" "$2" "$3" "$4" "$5" "$font" "$6"
}

# logo NAME WIDTH HEIGHT BODY: NAME.png and NAME@2x.png on white, with a 256-colour palette.
logo() {
  local name=$1 width=$2 height=$3
  svg "$width" "$height" "<rect width=\"$width\" height=\"$height\" fill=\"white\"/>$4" >"$work/$name.svg"
  for scale in 1 2; do
    local target="$out/$name.png"
    [ "$scale" = 2 ] && target="$out/$name@2x.png"
    rsvg-convert -w $((width * scale)) -h $((height * scale)) "$work/$name.svg" -o "$work/$name-$scale.png"
    convert "$work/$name-$scale.png" -background white -flatten -strip "PNG8:$target"
  done
}

# Main window, left: emblem, name and a short line about the program (169x43).
logo logo 169 43 "$(emblem 3 2)$(text 47 23 19 bold "$navy" Quorvela)$(text 48 36 8.5 normal "$green" 'códigos e leis')"
# Main window, right: the emblem alone (50x43).
logo logo2 50 43 "$(emblem 5 2)"
# Credits window (221x43).
logo logo-creditos 221 43 \
  "$(emblem 4 2)$(text 52 25 22 bold "$navy" Quorvela)$(text 53 38 8.5 normal "$green" 'leitor de códigos brasileiros')"

# Program icon: the emblem on a white rounded tile.
icons=$out/icons/hicolor
mkdir -p "$icons/scalable/apps"
svg 48 48 "<rect x=\"1\" y=\"1\" width=\"46\" height=\"46\" rx=\"8\" fill=\"white\" stroke=\"$navy\" stroke-width=\"2\"/>
$(emblem 4 4)" >"$icons/scalable/apps/quorvela.svg"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$icons/scalable/apps/quorvela.svg" -o "$work/icon.png"
  convert "$work/icon.png" -strip "$icons/${size}x${size}/apps/quorvela.png"
done
cp "$icons/64x64/apps/quorvela.png" "$out/quorvela.png"
cp "$icons/128x128/apps/quorvela.png" "$out/quorvela@2x.png"
