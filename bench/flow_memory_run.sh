#!/bin/sh
# Peak memory of a flow run per cell: the closed seiche basin of 1000 x 100 cells of 10 m, 10 m
# deep, ten steps of 0.5 s, water level and velocity written at the start, after 2.5 s and at
# the end. The peak resident memory of `tav` on it, less that of the same run
# on 10 x 10 cells (program, libraries and fixed tables), over the 100,000 cells.
# SCHEME is EXPLICIT (order 1, the default), EXPLICIT2 (order 2), SEMI_IMPLICIT or IMPLICIT.
# Usage: bench/flow_memory_run.sh [TAV [SCHEME]]   (default build/release/tav EXPLICIT)
set -e
tav=$(realpath "${1:-build/release/tav}")
case "${2:-EXPLICIT}" in
  EXPLICIT) scheme="SOLUTION_SCHEME EXPLICIT"; order="EXPLICIT_ORDER 1" ;;
  EXPLICIT2) scheme="SOLUTION_SCHEME EXPLICIT"; order="EXPLICIT_ORDER 2" ;;
  SEMI_IMPLICIT) scheme="SOLUTION_SCHEME SEMI_IMPLICIT"; order="EXPLICIT_ORDER 1" ;;
  IMPLICIT) scheme="SOLUTION_SCHEME IMPLICIT"; order="" ;;
  *) echo "unknown scheme: $2 (EXPLICIT, EXPLICIT2, SEMI_IMPLICIT or IMPLICIT)" >&2; exit 2 ;;
esac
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
  printf '%s\n' "GRID_FILE grid.cart" "$scheme" ${order:+"$order"} "HYDRO_TIMESTEP 0.5" \
    "DURATION_RUN 0.0013888889" "BOTTOM_FRICTION_COEF_CONSTANT 0" "USE_WALL_FRICTION_TERMS OFF" \
    "TIME_LIST_1 1 0.0 0.0013888889 0.00069444444" "WSE_OUT_TIMES_LIST 1" "VEL_OUT_TIMES_LIST 1" \
    "END_PARAMETERS" > run.tacards
  /usr/bin/time -f "%M" -o time.out "$tav" run.tacards > run.out 2>&1 < /dev/null || { cat run.out; exit 1; }
  cat time.out
}
base=$(peak 10 10)
big=$(peak 1000 100)
echo "peak memory: $big KB (100,000 cells), $base KB (100 cells)"
awk -v a="$big" -v b="$base" 'BEGIN { printf "bytes per cell: %.0f\n", (a - b) * 1024 / (100000 - 100) }'
