#!/bin/sh
# Makes the real metafiles the metafile filter's tests read: pictures that
# Debian ships, exported as placeable Windows metafiles by the open vector
# editor (inkscape) and the office suite (libreoffice-draw-nogui), and the
# SVG the independent converter (wmf2svg, libwmf-bin) makes of each.  Run
# it from this folder; the results are kept in the tree (see README.md).
set -e
editor() {  # <picture> <name>
  inkscape "$1" --export-type=wmf --export-filename="$2.wmf" >/dev/null 2>&1
}
office() {  # <picture> <name>
  tmp=$(mktemp -d)
  cp "$1" "$tmp/$2.svg"
  soffice --headless --convert-to wmf --outdir "$tmp" "$tmp/$2.svg" >/dev/null 2>&1
  mv "$tmp/$2.wmf" "$2.wmf"
  rm -rf "$tmp"
}
editor /usr/share/icons/hicolor/scalable/apps/gvim.svg editor_gvim
editor /usr/share/libwacom/layouts/intuos5-s.svg editor_tablet
office /usr/share/doc/postgresql-common/dependencies.svg office_dependencies
for f in *.wmf; do wmf2svg -o "${f%.wmf}.svg" "$f"; done
