// The dredging update of the time loop: time accumulates until the update interval has passed;
// then every operation in turn tests whether it dredges, removes this update's volume from its
// source area (SHALLOW: the highest ground levelled first; CELL: a sweep outward from the start
// cell), shares it among its placement areas (SEQUENTIAL or PERCENT; UNIFORM areas are raised
// evenly up to their limits, CELL areas filled cell after cell) and writes its detail line.
// Volumes are m^3, depths -zb in metres (positive down), plan areas the cells' areap.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// What the update needs of the sediment module's hard bottom: the active cell of each
// hard-bottom cell and its hard-bottom elevation [m], and the per-cell hard-bottom elevation
// the transport step reads [m] (-999 where there is none); empty views when there is none.
struct DredgeHardBottom {
  View1<const int> idhard;
  View1<real> hardaux;
  View1<real> hardzb;
};

// One call per time step while dredging is on. Returns true when an update changed the bed.
// After each operation the hard bottom follows a bed dredged through it.
bool dredge_update(const DredgeHardBottom& hard = {});

// Removes this update's volume from operation i's source area: sets its dredged volume, column
// 1 of its volume row and its dredged total, columns 7 and 9, and for a CELL sweep its position
// and active flag.
void dredge_remove(int i);
// Places up to v m^3 in area a of operation i; placed went into the bed, excess = v - placed.
void dredge_place(int i, int a, real v, real& placed, real& excess);

// After a dredging update changed the bed: the bed slopes (unlimited) and the face bed
// elevations that the flow's face depths come from.
void dredge_bed_follow();

// Sizes the scratch of the removal and placement for cell lists of up to n cells.
void dredge_work_alloc(int n);

// --- Per-cell kernels ---------------------------------------------------------------------
// Cell lists hold active cells; zb and area are per-cell fields (bed elevation [m], plan area
// [m^2]); depth(j) and lim(j) belong to the cell at position j of the list.

// Volume above the dredge depths of positions from..n [m^3], summed in single precision.
real dredge_avail_volume(View1<const int> cells, View1<const real> depth, View1<const real> zb,
                         View1<const real> area, int from, int n);

// Levels the highest ground of cells 1..n by `vol`: the shallowest cells are cut down to the
// depth of the next deeper ones in turn, until the volume is used. d, d0 and c are scratch of
// n entries. Returns the volume removed.
double dredge_remove_shallow(View1<const int> cells, View1<real> zb, View1<const real> area, int n, real vol,
                             View1<double> d, View1<double> d0, View1<int> c);

// Sweeps positions s.. of the list, cutting each cell down to its dredge depth until `vol` is
// removed. last: the position where the next sweep goes on (n + 1 when it passed the last
// cell), s when nothing was removed. Returns the volume removed.
double dredge_remove_cell(View1<const int> cells, View1<const real> depth, View1<real> zb, View1<const real> area,
                          int n, int s, real vol, int& last);

// Raises cells 1..n evenly by `vol`, the cells with the least room up to their limits first, so
// that no cell goes above its limit. d, d0, key and perm are scratch of n entries. Returns the
// volume placed.
double dredge_place_uniform(View1<const int> cells, View1<const real> lim, View1<real> zb, View1<const real> area,
                            int n, real vol, View1<real> d, View1<real> d0, View1<real> key, View1<int> perm);

// Fills positions next.. of the list cell after cell up to their limits. next: the position
// where the next placement goes on (n + 1 when the area is full); unchanged when nothing was
// placed. Returns the volume placed.
double dredge_place_cell(View1<const int> cells, View1<const real> lim, View1<real> zb, View1<const real> area, int n,
                         real vol, int& next);

}  // namespace tav
