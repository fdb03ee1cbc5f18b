// The salinity module's data: the settings of the salinity cards, the salinity of every cell at
// the current and the previous time levels (what a hot start restores is the current one), the
// salinity boundary records (one per open flow boundary, each with its salinity curve) and the
// work arrays of the transport step. Salinity is a passive depth-averaged scalar [ppt].
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Salinity of one open boundary: its cells, the salinity curve of its model data file and the
// salinity of its cells at the start of the run.
struct SalBndRec {
  int ncell = 0;         // cells of the boundary's cell string
  Array1<int> cells;     // active cell of each string entry
  Array1<int> faces;     // face of each entry cell that lies on the open boundary
  int ntimes = 0;        // points of the salinity curve; 0: constant salinity
  int itime = 1;         // first point of the current curve interval; never moves back
  real salbnd = 0.0f;    // boundary salinity at the current model time [ppt]
  Array1<real> times;    // curve times [h]
  Array1<real> salts;    // curve salinities [ppt]
  Array1<real> salref;   // salinity of each entry cell at the start of the run [ppt]
  std::string file;      // curve file of a SALINITY_BOUNDARY block
  std::string path;      // curve group of that block
};

struct SalVars {
  struct Settings {
    bool on = false;                        // salinity transport runs
    int maxit = 30;                         // outer iterations of the salinity equation per step
    real tol = 1.0e-5f;                     // residual below which the iterations may stop [-]
    int ic_kind = 1;                        // initial condition: 1 constant, 2 dataset, 3 scatter set
    real ic = 35.0f;                        // constant initial salinity [ppt]
    real schmidt = 1.0f;                    // Schmidt number: eddy viscosity over salt diffusivity [-]
    std::string ic_file;                    // scatter-set file of the initial condition
    std::string ic_dset_file, ic_dset_path;  // dataset of the initial condition
    std::vector<std::string> cellstrings;   // names of SALINITY_CELLSTRING cards (kept, not used)
  } settings;
  // The salinity of every cell (ncellsD entries) at the current and the previous levels; a hot
  // start saves and restores the current one and copies it into the others.
  struct State {
    Array1<real> sal;   // salinity [ppt]; ghost cells hold the boundary values
    Array1<real> sal1;  // previous time level [ppt]
    Array1<real> sal2;  // two levels back [ppt], kept only under the three-level time scheme
  } state;
  struct Work {
    int nbnd = 0;                  // salinity boundaries counted (records plus SALINITY_CELLSTRING cards)
    std::vector<SalBndRec> bnd;    // salinity boundary records, in the order of the open boundaries
    Array1<real> sal_aux;          // explicit source of each cell: old-level time terms, inflow [ppt m^3/s]
    Array1<real> sal_work;         // normalised residual of the last solve per cell [-], 0 dry
    Array1<real> dsalx, dsaly;     // salinity gradient [ppt/m]
  } work;
};
extern SalVars sal;

// Defaults of every setting: off, 30 iterations, tolerance 1e-5, 35 ppt constant initial
// salinity, Schmidt number 1, no boundary records.
void sal_default();
// Releases the salinity arrays and boundary records.
void sal_dealloc();

}  // namespace tav
