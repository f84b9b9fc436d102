#!/usr/bin/env bash
# Draws Quorvela's logos and program icon into assets/ with ImageMagick. The emblem is an open
# book in navy under a pair of scales in green. The logos keep a 256-colour palette (PNG8).
# Run it again after changing the drawing and commit the pictures it writes.
set -euo pipefail
cd "$(dirname "$0")/.."
out=assets
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
font_regular=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
navy="'#1d2b5a'"  # quoted: the drawing commands go through eval
green="'#2e8b57'"

# The emblem in a 40x40 box whose top-left corner is (x, y).
emblem() {
  local x=$1 y=$2
  echo "-stroke $green -strokewidth 2 -fill none"
  echo "-draw 'line $((x + 20)),$((y + 3)) $((x + 20)),$((y + 22))'"
  echo "-draw 'line $((x + 7)),$((y + 7)) $((x + 33)),$((y + 7))'"
  echo "-draw 'line $((x + 7)),$((y + 7)) $((x + 3)),$((y + 16))'"
  echo "-draw 'line $((x + 7)),$((y + 7)) $((x + 11)),$((y + 16))'"
  echo "-draw 'line $((x + 33)),$((y + 7)) $((x + 29)),$((y + 16))'"
  echo "-draw 'line $((x + 33)),$((y + 7)) $((x + 37)),$((y + 16))'"
  echo "-stroke none -fill $green"
  echo "-draw 'path \"M $((x + 2)),$((y + 16)) L $((x + 12)),$((y + 16)) Q $((x + 7)),$((y + 21)) $((x + 2)),$((y + 16)) Z\"'"
  echo "-draw 'path \"M $((x + 28)),$((y + 16)) L $((x + 38)),$((y + 16)) Q $((x + 33)),$((y + 21)) $((x + 28)),$((y + 16)) Z\"'"
  echo "-draw 'circle $((x + 20)),$((y + 3)) $((x + 20)),$((y + 1))'"
  echo "-fill $navy"
  echo "-draw 'polygon $((x + 1)),$((y + 25)) $((x + 19)),$((y + 28)) $((x + 19)),$((y + 39)) $((x + 1)),$((y + 36))'"
  echo "-draw 'polygon $((x + 21)),$((y + 28)) $((x + 39)),$((y + 25)) $((x + 39)),$((y + 36)) $((x + 21)),$((y + 39))'"
  echo "-stroke white -strokewidth 1"
  echo "-draw 'line $((x + 4)),$((y + 29)) $((x + 16)),$((y + 31))'"
  echo "-draw 'line $((x + 24)),$((y + 31)) $((x + 36)),$((y + 29))'"
  echo "-draw 'line $((x + 4)),$((y + 32)) $((x + 16)),$((y + 34))'"
  echo "-draw 'line $((x + 24)),$((y + 34)) $((x + 36)),$((y + 32))'"
  echo "-stroke none"
}

draw() {
  local size=$1 background=$2 target=$3
  shift 3
  eval convert -size "$size" "xc:$background" "${*//$'\n'/ }" "$target"
}

# Main window, left: emblem, name and a short line about the program (169x43).
draw 169x43 white "PNG8:$out/logo.png" \
  "$(emblem 3 2)" \
  -fill "$navy" -font "$font" -pointsize 19 -annotate +47+23 Quorvela \
  -fill "$green" -font "$font_regular" -pointsize 8.5 -annotate +48+36 "'códigos e leis'"

# Main window, right: the emblem alone (50x43).
draw 50x43 white "PNG8:$out/logo2.png" "$(emblem 5 2)"

# Credits window (221x43).
draw 221x43 white "PNG8:$out/logo-creditos.png" \
  "$(emblem 4 2)" \
  -fill "$navy" -font "$font" -pointsize 22 -annotate +52+25 Quorvela \
  -fill "$green" -font "$font_regular" -pointsize 8.5 -annotate +53+38 "'leitor de códigos brasileiros'"

# Program icon: the emblem on a white rounded tile, drawn at 64x64 and 256x256.
draw 48x48 none "$out/icon-48.png" \
  -fill white -stroke "$navy" -strokewidth 2 -draw "'roundrectangle 1,1 46,46 8,8'" -stroke none \
  "$(emblem 4 4)"
convert "$out/icon-48.png" -filter point -resize 256x256 -resize 64x64 "$out/quorvela.png"
rm "$out/icon-48.png"
