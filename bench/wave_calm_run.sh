#!/bin/sh
# Whole-run timing of the wave model: a 20-record calm run on 50 x 50 cells of 10 m, 5 m deep.
# Prints the elapsed time and the peak resident memory of `tav x.sim`.
# Usage: bench/wave_calm_run.sh [TAV]   (default build/release/tav)
set -e
tav=$(realpath "${1:-build/release/tav}")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
echo "TAV-WAVE  0 0 0" > x.sim
echo "0 0 0 0 0" > options.std
awk 'BEGIN { print "50 50 10"; for (j = 0; j < 50; j++) { s = ""; for (i = 0; i < 50; i++) s = s " 5"; print s } }' > dep.in
awk 'BEGIN { print "25 35"; s = ""; for (k = 1; k <= 25; k++) s = s " " 0.04 * k; print s;
             for (r = 1; r <= 20; r++) { print r " 0 0 0.1 0"; for (k = 1; k <= 25; k++) { s = ""; for (d = 1; d <= 35; d++) s = s " 0"; print s } } }' > spec.in
/usr/bin/time -f "elapsed %e s, peak memory %M KB" "$tav" x.sim > run.out 2> time.out < /dev/null
grep -c "inside time loop" run.out | sed 's/^/spectrum cycles: /'
cat time.out
