#!/usr/bin/env bash
# Makes the real plot files of the plot filter's tests with independent open
# programs that Debian packages (scripts/install-deps.sh installs them):
#  - the HPGL converter's own test plots (from its documentation folder);
#  - the plotting utility's HP-GL output of small data sets;
#  - the PostScript-to-vector converter's HP-GL output of the plotting
#    utility's PostScript.
# PROVENANCE lists each file with the command that made it.
set -euo pipefail
cd "$(dirname "$0")"
tests=/usr/share/doc/hp2xx/hp-tests
: > PROVENANCE
note() { echo "$1: $2" >> PROVENANCE; }
for f in arcs.hp ci.hp ew.hpg fill.plt fwedges.plt lt.hp pw.hpg dt.plt cp.hp di.hp; do
  cp "$tests/$f" "converter_$f"
  note "converter_$f" "copied from $tests/$f (hp2xx package)"
done
for f in acad.hp.gz spectrum.plt.gz; do
  out="converter_${f%.gz}"
  gzip -dc "$tests/$f" > "$out"
  note "$out" "gzip -dc $tests/$f (hp2xx package)"
done
printf '0 0\n1 2\n2 1\n3 3\n4 0.5\n' | graph -T hpgl -L "Line plot" -X "x axis" -Y "y axis" > graph_line.plt
note graph_line.plt "graph -T hpgl (plotutils) of five points with a title and axis labels"
printf '0 1\n1 3\n2 2\n3 4\n' | graph -T hpgl -m 0 -S 4 -C > graph_symbols.plt
note graph_symbols.plt "graph -T hpgl -m 0 -S 4 -C (plotutils): symbols without lines"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '0 0\n1 2\n2 1\n3 2.5\n' | graph -T ps -L "PostScript plot" > "$tmp/plot.ps"
pstoedit -q -f hpgl "$tmp/plot.ps" pstoedit_graph.plt 2>/dev/null
note pstoedit_graph.plt "pstoedit -f hpgl of graph -T ps output (plotutils) of four points with a title"
