// Sediment boundary conditions: the inflow capacities placed in the ghost cells across the
// inflow faces of the open boundaries (the local capacity times the loading factor, or a given
// rate), the sediment inflow series of the boundary and source records distributed over the
// wet inflow faces of their cells, and the bed elevation and bed change copied to the ghost
// cells. Kernels over views; the series are checked once at set-up.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "boundary/bnd_vars.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// Inflow rule of the open boundaries (SEDIMENT_INFLOW_BC; CLEAR_WATER is the capacity rule with
// a loading factor of 0).
enum class SedInflowRule : int {
  kCapacity = 1,  // the cell's capacity times the loading factor
  kRate = 2       // a given rate, in the card's unit
};

// The flow fields the boundary kernels read.
struct SedBndFlow {
  View2<const int> cell2cell;  // (f,i) cell across face f
  View2<const real> flux;      // (f,i) face volume flux out of cell i [m^3/s]
  FaceView ds;                 // (f,i) face length [m]
  View1<const real> h, uv;     // depth [m], speed [m/s]
  View1<const int> iwet;
};

// Every inflow face of the cell strings: the ghost's potential capacity of every class is the
// cell's times `factor` (capacity rule) or rate/(uv h)/rhosed (rate rule; 0 where the cell has no
// speed or depth). Outflow faces and other rules leave the ghost alone.
void sed_bnd_inflow_strings(const Array1<BndCellStringRec>& strings, int nstr, SedInflowRule rule, real factor,
                            real rate, real rhosed, int nsed, const SedBndFlow& f, View2<real> ctstarp);

// Position in a series of n >= 2 ascending times at time t: the interval i (1..n-1), moved on from
// the index held in `itime` (never back), and the weight w of its end. Before the first time the
// first value holds (w 0), after the last time the last value (w 1).
struct SedSeriesPos {
  int i = 1;
  real w = 0.0f;
};
SedSeriesPos sed_series_pos(View1<const real> times, int n, real t, int& itime);

// Refuses a series of fewer than two times or with times that do not increase, naming the file,
// the group and the offending time.
void sed_series_check(const std::string& file, const std::string& group, View1<const real> times, int n);

// For each cell of a sediment flux or source record, the face whose neighbour is a ghost cell
// (0 when the cell has none: the record passes it over).
void sed_bnd_faces_find(int ncell, View1<const int> cells, int ncells, View1<const int> ncface,
                        View2<const int> cell2cell, View1<int> faces);

// One sediment inflow record at time t [h]: its cells with their boundary faces, a total series
// (format 1: column 1 of values, split over the classes by the mean previous mixing-layer
// fractions of its cells) or one series per class, in kg/s.
struct SedBndSeries {
  int ncell = 0;
  View1<const int> cells, faces;
  int ntimes = 0;
  View1<const real> times;     // [h]
  View2<const real> values;    // (time, column) [kg/s]
  int format = 1;
};
// Specified and calculated total rates of a record [kg/s].
struct SedBndTotals {
  real specified = 0.0f;
  real calculated = 0.0f;
};
// Rates of every class (rate(k), the series times the ramp) spread over the wet inflow faces of
// the record by face length: the ghost of each such face gets the concentration C = rate/(W h uv)
// as equilibrium concentration and C/pb of the cell as potential capacity (0 where speed, depth
// or fraction is 0); a wet cell without inflow hands both to its ghost. A given series is the
// sediment that enters: the loading factor of the open boundaries scales their capacity inflow,
// not a series, so clear water elsewhere leaves a series whole. pb1 is the mixing-layer fraction
// (layer 1, the ghost's written for a total series), pbk1 the previous level's.
SedBndTotals sed_bnd_record(const SedBndSeries& r, int& itime, real t, real ramp, int nsed,
                            const SedBndFlow& f, View2<const real> pbk1, View2<real> pb1, View1<real> rate,
                            View2<real> ctkstar, View2<real> ctstarp);
// "Specified Total Inflow Sediment Transport Rate: " or "Calculated ..." line of a rate [kg/s].
std::string sed_bnd_line(bool specified, real rate);

// Bed elevation and bed change of every boundary cell into the ghost cell behind its face.
void sed_bed_ghost(const Array1<BndCellStringRec>& strings, int nstr, View2<const int> cell2cell, View1<real> zb,
                   View1<real> dzb);

}  // namespace tav
