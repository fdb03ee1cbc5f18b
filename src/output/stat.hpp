// Simulation statistics of the flow run: per-cell running maxima, minima, times of extremes,
// averages and wet fractions gathered every step in four groups (Flow, Sediment, Salinity,
// Waves) over periods that repeat from a start time, written at the end of each period as one
// time step of the datasets of the statistics file ("<card file>_stat.h5"). The module owns the
// five period records of the statistics cards and one accumulator array per result.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

class CardFile;
struct CardDoc;

// Groups gathered by the statistics, in the order they are handled.
enum StatGroupId : int { kStatFlow = 0, kStatSed = 1, kStatSal = 2, kStatWave = 3 };
constexpr int kStatNumGroups = 4;

// Start value of a minimum: larger than any level or salinity a run can reach.
constexpr real kStatBig = 1.0e20f;

// The periods of one group, as its card gives them (held in seconds of model time).
struct StatPeriod {
  bool on = false;       // the group is gathered
  real start = -1.0f;    // start of the first period [s]
  real end = -1.0f;      // end of the first period [s]; periods of end - start repeat
  real interval = -1.0f; // update interval of the card [s]; scales the sediment transport sums
};

// Every per-cell result: an array of ncellsD entries, allocated for the groups that run; the
// units of each are those of its dataset in the result table (stat_write.cpp).
struct StatFields {
  // Flow.
  Array1<real> wse_max, wse_max_time, wse_min, wse_min_time, wse_avg, hydroperiod, wse_grad_max;
  Array1<real> vel_max_x, vel_max_y, vel_max_mag, vel_max_time;
  Array1<real> cur_res_x, cur_res_y, cur_res_mag, curvature, cur_grad_max;
  Array1<real> resu_avg, resv_avg, resp_avg, resu_max, resv_max, resp_max;
  Array1<real> froude_x, froude_y, dudx_max, dudy_max, dvdx_max, dvdy_max;
  // Sampled and written only on grids without polygonal cells.
  Array1<real> courant_x, courant_y, gq_courant_x, gq_courant_y, gq_froude_x, gq_froude_y;
  Array1<real> gq_smooth;  // grid smoothness [-], fixed at set-up
  // Sediment.
  Array1<real> ones;  // 1.0 in every cell, written as it stands
  Array1<real> sed_max_x, sed_max_y, sed_max_mag, sed_net_x, sed_net_y, sed_net_mag, sed_gross, conc_res;
  // Salinity.
  Array1<real> sal_max, sal_min, sal_avg, sal_res;
  // Waves.
  Array1<real> whgt_max, wbrk_max, ursell_max, whgt_mean, whgt_vec_x, whgt_vec_y, wper_mean;
};

struct StatVars {
  struct Settings {
    StatPeriod global, flow, sed, sal, wave;  // the five cards
    std::string file;  // statistics file: card-file folder and name + "_stat.h5"
    std::string path;  // group of the datasets in it: simulation label + "/"
  } settings;
  // The accumulators of the current period; a hot start seeds some of them from the file.
  struct State {
    std::array<int, kStatNumGroups> count{};  // samples in the current period of each group
    StatFields f;
  } state;
  struct Work {
    Array1<real> zero;  // 0.0 in every cell: the residual of an equation the scheme does not solve
  } work;
};
extern StatVars stats;

// Fields of the modules above the flow that the statistics sample, as views of ncellsD entries.
// A group whose fields are not given (empty views) is not sampled.
struct StatSedFields {
  View1<const real> qtx, qty;  // total-load transport rate [kg/m/s]
  View1<const real> cres;      // normalised residual of the concentration equation [-]
};
struct StatSalFields {
  View1<const real> sal;  // salinity [ppt]
  View1<const real> res;  // normalised residual of the salinity solve [-]
};
struct StatWaveFields {
  View1<const real> whgt, wlen, wper;  // wave height [m], length [m], period [s]
  View1<const real> wunitx, wunity;    // unit vector of the wave direction [-]
  View1<const real> wdiss;             // breaking dissipation [W/m^2 per water density]
};
struct StatInputs {
  StatSedFields sed;
  StatSalFields sal;
  StatWaveFields wave;
};

// Period record of a group and the card that names it.
StatPeriod& stat_period(int g);

// Defaults: every group off, start, end and interval -1; the statistics file name.
void stat_default();
// Card reader of GLOBAL_STATISTICS and the group cards: "NAME start end interval [unit]".
void stat_cards(CardFile& cards, const std::string& card, bool& found);
// The card reference of the statistics cards.
std::vector<CardDoc> stat_card_reference();
// Set-up, after the output set-up: groups brought in line with the modules that run, periods
// taken from the global card, accumulators allocated, the grid smoothness computed.
void stat_init();
// The statistics part of the settings summary.
void stat_print();

// One sample of every group that has begun, and the write of a group whose period ends now.
void stat_update(const StatInputs& in = {});

// Seeds the accumulators of a continued run from the statistics file of the earlier run.
void stat_restore();

// --- Per-cell kernels (the step routine unpacks module state into them) ----------------------

// Flow fields sampled in wet cells.
struct StatFlowIn {
  View1<const real> eta, uv, u, v, h, dpx, dpy, dux, duy, dvx, dvy, resu, resv, resp;
  View1<const int> iwet;
  const DerCoefRec* der = nullptr;  // wet/dry-aware gradient stencils
  real gravinv = 0, grav = 0, timehrs = 0;
};
// Wet-cell pass of the Flow group over cells 1..n.
void stat_flow_sample(const StatFlowIn& in, StatFields& f, int n);
// Courant and grid-quality pass over every active cell 1..n of a structured grid; dx, dy cell
// sizes [m], dt time step [s].
void stat_flow_courant(View1<const real> u, View1<const real> v, View1<const real> h, View1<const real> dx,
                       View1<const real> dy, StatFields& f, int n, real grav, real dt);

}  // namespace tav
