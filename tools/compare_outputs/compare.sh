#!/bin/bash
# Runs entered single-pulse cases, solves and a window with two builds of the
# program and compares every output byte by byte (the report, JSON, CSV,
# summary, standard error, status and --print-case, in both languages): a
# change that must leave a single pulse as it was shows here.
#
#   tools/compare_outputs/compare.sh OLD_BINARY NEW_BINARY
#
# Prints one line per differing file and "compared, fail=0" when none does.
set -u
OLD=$(realpath "$1"); NEW=$(realpath "$2")
WORK=$(mktemp -d /tmp/pulseheat-compare-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cases=(
  "--material c45 --pulse 5 --surface-max 1350"
  "--material c45 --pulse 5 --power-density 25000 --depth 0.5 --threshold hard=850"
  "--material 42crmo4 --pulse 20 --surface-max 1400 --points 10 --depth 1 --min-time-above 2"
  "--material al6061 --pulse 10 --power-density 9000 --depth 2 --threshold soften=300"
  "--material ti6al4v --pulse 0.3 --power-density 123456.789 --depth 0.05 --threshold beta=995"
  "--material copper --pulse 1000 --power-density 5e3 --depth 20 --first-level 100 --level-step 7"
  "--material tungsten --pulse 0.002 --surface-max 3000 --ambient -100 --error 1e-5"
  "--density 7800 --heat-capacity 500 --conductivity 16.7 --pulse 2"
  "--material c45 --pulse 5 --surface-max 1350 --depths 0,0.1,0.2,0.7"
  "--material c45 --properties tables --pulse 5 --power-density 25000"
)
fail=0
for i in "${!cases[@]}"; do
  c=${cases[$i]}
  for lang in en ru; do
    for bin in OLD NEW; do
      d=$WORK/$bin; rm -rf $d; mkdir -p $d; cd $d
      ${!bin} $c --lang $lang --batch --json j.json --csv c.csv --report r.out > summary.txt 2> err.txt; echo $? > status
      ${!bin} $c --print-case > print.toml 2>/dev/null
    done
    for f in j.json c.csv r.out summary.txt err.txt status print.toml; do
      if { [ -e $WORK/OLD/$f ] || [ -e $WORK/NEW/$f ]; } && ! cmp -s $WORK/OLD/$f $WORK/NEW/$f; then echo "DIFF case $i ($c) $lang: $f"; fail=1; fi
    done
  done
done
# --solve and a window
for args in "--material 42crmo4 --solve --pulse 20 --target-depth 0.3" "--material c45 --solve --power-density 20000 --target-depth 0.2" "--material c45 --window-pulse 1:100:6 --window-power-density 5000:50000:5 --threads 2"; do
  for bin in OLD NEW; do
    d=$WORK/$bin; rm -rf $d; mkdir -p $d; cd $d
    if [[ $args == *window* ]]; then ${!bin} $args --lang en --csv w.csv > summary.txt 2>err.txt; else ${!bin} $args --lang en --json j.json > summary.txt 2> err.txt; fi; echo $? > status
  done
  for f in j.json w.csv summary.txt err.txt status; do
    if [ -e $WORK/OLD/$f ] && ! cmp -s $WORK/OLD/$f $WORK/NEW/$f; then echo "DIFF ($args): $f"; fail=1; fi
  done
done
echo "compared, fail=$fail"
