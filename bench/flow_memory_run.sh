#!/bin/sh
# Peak memory of a flow run per cell: the closed seiche basin of 1000 x 100 cells of 10 m, 10 m
# deep, explicit scheme of order 1, ten steps of 0.5 s. The peak resident memory of `tav` on it,
# less that of the same run on 10 x 10 cells (program, libraries and fixed tables), over the
# 100,000 cells.
# Usage: bench/flow_memory_run.sh [TAV]   (default build/release/tav)
set -e
tav=$(realpath "${1:-build/release/tav}")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
peak() {  # peak() NI NJ: peak resident memory [KB] of the run on NI x NJ cells
  awk -v ni="$1" -v nj="$2" 'BEGIN {
    print "GRID_TYPE REGULAR\nGRID_ANGLE 0.0\nGRID_ORIGIN_X 0.0\nGRID_ORIGIN_Y 0.0"
    print "GRID_NUMBER_CELLS_X " ni "\nGRID_NUMBER_CELLS_Y " nj
    print "GRID_RESOLUTION_X 10.0\nGRID_RESOLUTION_Y 10.0\nGRID_DEPTHS_BEGIN"
    for (k = 0; k < ni * nj; k++) print "10.0"
    print "GRID_DEPTHS_END" }' > grid.cart
  printf '%s\n' "GRID_FILE grid.cart" "SOLUTION_SCHEME EXPLICIT" "EXPLICIT_ORDER 1" "HYDRO_TIMESTEP 0.5" \
    "DURATION_RUN 0.0013888889" "BOTTOM_FRICTION_COEF_CONSTANT 0" "USE_WALL_FRICTION_TERMS OFF" \
    "END_PARAMETERS" > run.tacards
  /usr/bin/time -f "%M" -o time.out "$tav" run.tacards > run.out 2>&1 < /dev/null || { cat run.out; exit 1; }
  cat time.out
}
base=$(peak 10 10)
big=$(peak 1000 100)
echo "peak memory: $big KB (100,000 cells), $base KB (100 cells)"
awk -v a="$big" -v b="$base" 'BEGIN { printf "bytes per cell: %.0f\n", (a - b) * 1024 / (100000 - 100) }'
