// ASCII super files: a scatter set of one point per cell (".xy"), one dataset file per quantity
// ("_<short name>.dat") to which every output time adds one time step, and the super file
// ("_sol.sup") that names them all. Points and vectors are turned by the grid angle and shifted
// by the grid origin into the global frame. One value per cell 1..n, n = ncellsD in debug mode
// (ghost cells included), ncells otherwise.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Cosine and sine of the grid angle, which turn grid-frame vectors into the global frame.
void out_grid_turn(double& c, double& s);

// Creates the super file with its header; prefix is the card file's folder and base name.
void out_sup_init(const std::string& prefix);
// Creates the point file; name is the scatter set's name.
void out_sup_xy(const std::string& prefix, const std::string& name);
// Adds one time step at the model time of a scalar field (values per active cell). The dataset
// name is written only when the file is created; a later call with the same short name extends
// the same file.
void out_sup_scalar(const std::string& prefix, const std::string& dname, const std::string& sname,
                    const Array1<real>& v);
// The same for a vector given in the grid frame.
void out_sup_vector(const std::string& prefix, const std::string& dname, const std::string& sname,
                    const Array1<real>& vx, const Array1<real>& vy);
// The datasets of every due output group. progress: see out_global_write.
void out_super_write(bool& progress);

}  // namespace tav
