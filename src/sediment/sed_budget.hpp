// Global sediment budget: per step, the sediment volumes that leave the bed, are held in the
// water column and leave the domain, for all size classes together and each class alone, as
// "Current" (this step), "Cumulative" (sum over the steps) and "Net" (state since the start),
// with their balance and percent error; and the table the step writes to console and log.
// Volumes are solid volumes [m^3].
#pragma once
#include <span>
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// One budget [m^3].
struct SedBudgetRec {
  real storage = 0.0f;     // change of suspended volume (Net: the suspended volume now)
  real bed_change = 0.0f;  // net bed volume change, positive for deposition
  real erosion = 0.0f;     // sum of negative bed volume changes (<= 0)
  real deposition = 0.0f;  // sum of positive bed volume changes (>= 0)
  real balance = 0.0f;     // bed_change / max(morfac, 1) + efflux + storage
  real efflux = 0.0f;      // volume carried out through the boundaries (outflow positive)
  real gross = 0.0f;       // deposition - erosion + |storage| + |efflux|
  real error_pct = 0.0f;   // 100 balance / max(gross, 1e-25)
};

// Fields of one step the budget reads. Concentrations and total-load factors (ncellsD, nsed)
// at the new level and one and two levels back; bed change dzb and, with nsed > 1, dzbk; the
// boundary faces flattened over all boundary cell strings (bcell(m), bface(m), m = 1..nbnd).
struct SedBudgetIn {
  int ncells = 0, nsed = 0;
  View2<const real> ctk, ctk1, ctk2;   // concentration [kg/m^3]
  View2<const real> btk, btk1, btk2;   // total-load correction factor [-]
  View1<const real> dzb;               // bed change of the step [m]
  View2<const real> dzbk;              // bed change of the step per class [m]
  View1<const real> zb, zb0;           // bed now and at the start of the run [m]
  View1<const double> zbd;             // the bed now in double precision [m]; zb when empty
  View1<const real> h, h1, h2;         // depth at the three levels [m]
  View1<const real> u, v;              // velocity [m/s]
  View2<const real> flux;              // (f,i) water flux through face f, out of cell i [m^3/s]; u, v when empty
  View1<const int> iwet;               // wet flag
  View1<const real> areap;             // cell area [m^2]
  View2<const int> cell2cell;          // (f,i) neighbour (the ghost behind a boundary face)
  FaceView ds, fnx, fny;               // face length [m] and outward unit normal
  View1<const int> bcell, bface;       // boundary cells and their boundary faces
  int nbnd = 0;
  int tlev = 1;                        // time levels of the flow scheme (1: two-level)
  real tfac1 = 1.0f, tfac2 = 1.0f, tfac3 = 0.0f;  // time weights of the three-level scheme
  real dtime = 0.0f;                   // time step [s]
  real rhosed = 2650.0f;               // grain density [kg/m^3]
  real solid = 0.6f;                   // solid share of the bed 1 - porosity [-]
  real morfac = 1.0f;                  // morphologic acceleration factor [-]
};

// Recomputes step and net (nsed + 1 records each: 0 all classes, k class k) and adds step to
// cum. cum is cleared once by the caller before the first step.
void sed_budget_compute(const SedBudgetIn& in, std::span<SedBudgetRec> step, std::span<SedBudgetRec> cum,
                        std::span<SedBudgetRec> net);

// The lines of the table: title, column line, "Current" rows, "Cumulative" rows, "Net" row;
// class rows only with nsed > 1.
std::vector<std::string> sed_budget_lines(int nsed, std::span<const SedBudgetRec> step,
                                          std::span<const SedBudgetRec> cum, std::span<const SedBudgetRec> net);

// sed_budget_compute, then the table to the console and then the log.
void sed_budget(const SedBudgetIn& in, std::span<SedBudgetRec> step, std::span<SedBudgetRec> cum,
                std::span<SedBudgetRec> net);

}  // namespace tav
