// Readers of the tidal databases that drive tidal-database boundaries: the regional meshes with a
// file of harmonic constants per node (EC2001, ENPAC2003: an ADCIRC-format mesh "<name>.grd" and
// constants "<name>.tdb") and the global longitude-latitude grids with one file per constituent
// (LEPROVOST, FES95, FES2004). Each gives every boundary point, per constituent, the amplitude
// and phase of the water level (the meshes also of the two current components), interpolated from
// the database. Database files are the user's; names are formed from the folder the boundary block
// gives. Constituents' table values (speed, node factor, equilibrium argument) come from tide_const.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

constexpr int kTideDbMaxCon = 38;  // constituents a mesh database's constant file may hold

// The constituents a reader delivers and their per-point tables (point, constituent); phases are
// in degrees in [0, 360). Speeds are in degrees per hour as the database gives them; a global
// database gives none and leaves `speed` unallocated.
struct TideDbOut {
  int ncon = 0;                  // constituents delivered
  Array1<std::string> names;     // their names (at most 6 characters)
  Array1<real> speed;            // angular speed [deg/h]
  Array2<real> amp, phase;       // water level: amplitude [m], phase [deg]
  Array2<real> u_amp, u_phase;   // current along x (mesh databases, when asked) [m/s], [deg]
  Array2<real> v_amp, v_phase;   // current along y [m/s], [deg]
  int ncovered = -1;             // points inside the database mesh (mesh databases); -1 not counted
};

// The file `file` in the database folder `folder`: the two joined as they stand, "\" read as the
// folder separator; a relative database folder lies beside the card file (file_find).
std::string tide_db_file(const std::string& folder, const std::string& file);

// A mesh database (name beginning with "EC2001" or "ENPAC2003"): reads the mesh, keeps the
// elements with a node in the box of the n points (x, y) (database coordinates, the mesh's own)
// widened by the extent of the elements that reach it, so that every element holding a point is
// kept; reads the constants of the kept nodes and interpolates them linearly in each triangle as
// phasors; counts the points inside the mesh in out.ncovered. nreq = 0 delivers every constituent of the file in file order, otherwise the requested
// names found in it, in the requested order (a missing one is skipped with a warning). With
// `currents` the u and v tables are read and interpolated too. A point in no kept triangle gets
// amplitude 0 and phase 0.
void tide_db_adcirc(const std::string& name, const std::string& folder, int n, View1<const real> x,
                    View1<const real> y, int nreq, const Array1<std::string>& req, bool currents, TideDbOut& out);

// The constants file of a mesh database for the kept nodes: nodelist(1..nnode) are their mesh
// numbers, ascending. Fills out.ncon, names, speed [deg/h] and the per-node tables (node,
// constituent) in out.amp/phase (and the u, v tables with `currents`). A file that ends early,
// or that does not list every kept node in ascending order, is a fatal error naming the node.
void tide_tdb_read(const std::string& file, int nnode, const Array1<int>& nodelist, int nreq,
                   const Array1<std::string>& req, bool currents, TideDbOut& out);

// Phasor interpolation of node tables (node, constituent) to points: idx (4, n) holds 3 and the
// three nodes of the point's triangle, or 0 (the point gets 0 and 0); wgt (3, n) the weights.
// Phases in degrees, result phases in [0, 360).
void tide_harmonic_interp(int n, const Array2<int>& idx, const Array2<real>& wgt, int ncon,
                          const Array2<real>& node_amp, const Array2<real>& node_phase, Array2<real>& amp,
                          Array2<real>& phase);

// The box of the n points (x, y); without points it is empty (min at the largest single-precision
// value, max at its negative).
struct TideBox {
  double xmin, xmax, ymin, ymax;
};
TideBox tide_points_box(int n, View1<const real> x, View1<const real> y);

// Amplitude and phase [deg, 0..360) of the phasor (c, s): amplitude sqrt(c^2 + s^2); phase 0
// unless the amplitude is above amin, else arccos(c / a) (the ratio held in [-1, 1] against
// rounding), taken as 360 minus that when s < 0.
void tide_phasor_polar(real c, real s, real amin, real& amp, real& phase);

// A global database (name beginning with "LEPROVOST" or "FES"): the requested constituents, or
// without any the database's own list, each read from its file, written around the boundary to
// the inspection files "<name>_<c>_Amp.xyz" and "<name>_<c>_Pha.xyz" in the working folder and
// interpolated bilinearly as phasors to the points (x longitude, y latitude [deg]). Amplitudes
// in metres. Gives no speeds and no currents.
void tide_db_global(const std::string& name, const std::string& folder, int n, View1<const real> x,
                    View1<const real> y, int nreq, const Array1<std::string>& req, TideDbOut& out);

// Reads each constituent of out.names (out.ncon of them) from the global database and fills
// out.amp and out.phase (point, constituent), which the caller has sized.
void tide_global_read(const std::string& folder, const std::string& name, int n, View1<const real> x,
                      View1<const real> y, TideDbOut& out);

}  // namespace tav
