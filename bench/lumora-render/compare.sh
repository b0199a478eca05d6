#!/bin/sh
# Renders each file with lumora-render and with the peer viewer (gerbv) at the same exact mapping
# and compares the covered pixels. Usage: compare.sh BUILD_BIN_DIR OUT_DIR FILE...
# The mapping: the file's extents (from lumora-render --stats) with a margin, at a resolution that
# fits them into 800 x 600 pixels. One line per file: NAME pixels=.. peer_covered=.. differ=.. real=..
# (real: differing pixels farther than one pixel from an edge). Diff images: OUT_DIR/NAME.diff.png
# (red: covered only by ours, green: only by the peer, blue: at an edge).
set -u
bin=$1; out=$2; shift 2
mkdir -p "$out"
W=800; H=600
for f in "$@"; do
  name=$(basename "$f")
  ext=$("$bin/lumora-render" --stats "$f" 2>/dev/null | sed -n 's/^extents_in=//p')
  if [ -z "$ext" ] || [ "$ext" = none ]; then
    echo "$name: not read by lumora-render"; continue
  fi
  set -- $(echo "$ext" | awk -F, -v W=$W -v H=$H '{
    w = $3 - $1; h = $4 - $2; m = (w > h ? w : h) * 0.05 + 0.01;
    w += 2 * m; h += 2 * m;
    dpi = W / w; if (H / h < dpi) dpi = H / h;
    dpi = int(dpi); if (dpi < 1) dpi = 1;
    printf "%d %.6f %.6f\n", dpi, $1 - m, $2 - m }') "$@"
  dpi=$1; ox=$2; oy=$3; shift 3
  "$bin/lumora-render" --export=png --output="$out/$name.ours.png" --window=${W}x${H} --dpi=$dpi --origin=${ox}x${oy} "$f" >/dev/null 2>&1
  gerbv --export=png --output="$out/$name.peer.png" --window=${W}x${H} --dpi=$dpi --origin=${ox}x${oy} \
        --border=0 --background='#000000' --foreground='#ffffffff' "$f" >/dev/null 2>&1
  if [ ! -f "$out/$name.peer.png" ]; then echo "$name: not read by gerbv"; continue; fi
  echo "$name dpi=$dpi $("$bin/lumora-pngdiff" "$out/$name.ours.png" "$out/$name.peer.png" "$out/$name.diff.png")"
done
