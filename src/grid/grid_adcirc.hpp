// Triangular meshes in the grid format of the ADCIRC circulation model, as tidal databases and
// ADCIRC parent models ship them: reading a mesh into node coordinates and a connectivity table,
// cutting out the part around a region of interest with the nodes renumbered, and writing a
// mesh back in the same format. Nodes and elements are numbered 1..np and 1..ne by their
// position in the file. Also proj_fill, which sets a projection record to one code.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "coords/proj.hpp"

namespace tav {

// A mesh in memory.
//   x0, y0  mesh origin: the lower-left corner of the nodes' extent [units of the file], double
//   x, y    node coordinates relative to (x0, y0) (np) [units of the file]; the world coordinates
//           are x0 + x, y0 + y. Held relative so that single precision keeps projected
//           coordinates far from the world origin exact to the file's digits.
//   z     third value of each node line (np), kept as read; in ADCIRC files the depth below the
//         datum [m, positive down]
//   elem  the three node numbers of each element (3 x ne), in file order
//
// Reads the whole file: a title line, "ne np", np node lines "number x y z" (the number is not
// used: nodes count by position) and ne element lines "number nodes n1 n2 n3" (the number must
// be the line's position; the node count is read and ignored, the first three node numbers are
// taken and must lie in 1..np). Values are free format; anything after the element lines
// (boundary information) is not read. A missing file, a line that cannot be read, a file that
// ends early, an element out of order or a node number out of range is a fatal error naming
// the file and the line.
void grid_read_adcirc(const std::string& file, int& ne, int& np, double& x0, double& y0, Array1<real>& x,
                      Array1<real>& y, Array1<real>& z, Array2<int>& elem);

// Keeps every element with at least one node inside the box xmin <= x0 + x <= xmax,
// ymin <= y0 + y <= ymax (world coordinates, bounds included), with all three of its nodes
// (also those outside the box). Kept elements and nodes keep their order and are renumbered
// 1..ne_sub and 1..np_sub; kept nodes keep their coordinates relative to the same origin
// (x0, y0). nodelist(l) is the number in the input mesh of kept node l. A box without nodes
// gives an empty mesh. Node numbers of elem outside 1..np are a fatal error.
void grid_adcirc_subset(int ne, int np, double x0, double y0, const Array1<real>& x, const Array1<real>& y,
                        const Array1<real>& z, const Array2<int>& elem, double xmin, double xmax, double ymin,
                        double ymax, int& ne_sub, int& np_sub,
                        Array1<real>& x_sub, Array1<real>& y_sub, Array1<real>& z_sub, Array2<int>& elem_sub,
                        Array1<int>& nodelist);

// Creates or overwrites the file: the title; ne and np (I6 each); per node its number (I6) and
// its world coordinates x0 + x, y0 + y and z (1X, F20.10 each); per element its number (I6), 1X, the node count 3 (I3) and the
// three node numbers (1X, I6 each). A number wider than its field widens the field rather than
// being lost, and the counts line keeps a blank between ne and np, so that every file written
// reads back.
void grid_write_adcirc(const std::string& file, const std::string& title, int ne, int np, double x0, double y0,
                       const Array1<real>& x, const Array1<real>& y, const Array1<real>& z, const Array2<int>& elem);

// Sets the horizontal datum, horizontal system, horizontal units, vertical datum and vertical
// units of rec to code and its vertical offset to code as a real; the zone is not changed.
void proj_fill(int code, ProjRec& rec);

}  // namespace tav
