// Rows of the global-output dataset table for the sediment model, in the order each group writes
// them. Derived values go through the scratch arrays of the output module.
#include "sediment/sed_out_fields.hpp"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "common/diag.hpp"
#include "common/out_fields.hpp"
#include "common/out_fields_stat.hpp"
#include "common/out_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

const OutVars::Settings& os() { return out.settings; }

// Class numbers in dataset names: two digits with a leading zero ("Concentration_01").
std::string class_tag(int k) { return fmt::format("{:02d}", k); }

// Column k of a per-cell, per-class array into a (active cells).
void column(const Array2<real>& src, int k, Array1<real>& a) {
  for (int i = 1; i <= grid.ncells; ++i) a(i) = src(i, k);
}

// Every model but the Exner equation carries a transport capacity.
bool capacity() { return sed.settings.model != SedModel::kExner; }

// --- Sediment group ------------------------------------------------------------------------

// The concentration of each class, each followed by its capacity.
void write_class_concentrations(const OutSink& w) {
  Array1<real>& a = out.work.s1;
  for (int k = 1; k <= sed.settings.nsed; ++k) {
    column(sed.state.ctk, k, a);
    w.scalar("Concentration_" + class_tag(k), a, "kg/m^3", kOutWet);
    if (capacity()) {
      column(sed.work.ctkstar, k, a);
      w.scalar("Capacity_" + class_tag(k), a, "kg/m^3", kOutWet);
    }
  }
}

// Column 1 of a per-cell, per-class array.
template <Array2<real> SedVars::Work::*Member>
void write_first_column(const OutSink& w, const char* name, const char* unit) {
  column(sed.work.*Member, 1, out.work.s1);
  w.scalar(name, out.work.s1, unit, kOutWet);
}

// Onshore wave-induced transport summed over the classes, along the wave direction.
void write_wave_transport(const OutSink& w) {
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  Array1<real>& c = out.work.s3;
  const WaveFieldVars::Work& wf = wavefl.work;
  for (int i = 1; i <= grid.ncells; ++i) {
    real q = 0.0f;
    for (int k = 1; k <= sed.settings.nsed; ++k) q += sed.work.qwon(i, k);
    a(i) = q;
    b(i) = wf.wunitx(i) * q;
    c(i) = wf.wunity(i) * q;
  }
  w.scalar("Wave_Sed_Trans_Onshore", a, "m^2/s", kOutWet);
  w.vector("Wave_Sed_Trans", b, c, "m^2/s", kOutWet);
}

// --- Bed-composition group -----------------------------------------------------------------

// Grain diameters in millimetres into the scratch array.
void in_mm(const Array1<real>& d) {
  for (int i = 1; i <= grid.ncells; ++i) out.work.s1(i) = 1000.0f * d(i);
}

void write_d50(const OutSink& w) {
  in_mm(sed.work.d50);
  w.scalar("D50", out.work.s1, "mm", kOutAll);
}

// Dataset names of the percentile diameters, in the order of kSedPercentiles ("D 5", "D10", ...).
constexpr std::array<std::string_view, kSedNumPct> kPctNames{"D 5", "D10", "D16", "D20", "D30", "D35", "D40",
                                                             "D50", "D65", "D75", "D84", "D90", "D95"};
static_assert(kSedPercentiles[11] == 90 && kSedPercentiles[7] == 50);

// Percentile E of the list, when asked for; D90 is kept by the model, the others are formed here.
template <std::size_t E>
bool pct_on() {
  return sed.work.pct_out[E];
}
template <std::size_t E>
void write_pct(const OutSink& w) {
  Array1<real>& a = out.work.s1;
  if (kSedPercentiles[E] == 90) {
    in_mm(sed.work.d90);
  } else {
    sed_percentile_diameter(static_cast<real>(kSedPercentiles[E]), a);
    for (int i = 1; i <= grid.ncells; ++i) a(i) *= 1000.0f;
  }
  w.scalar(std::string(kPctNames[E]), a, "mm", kOutAll);
}
template <std::size_t E>
OutField pct_row() {
  return {.group = kOutBedcomp, .name = kPctNames[E], .unit = "mm", .cells = kOutAll, .on = pct_on<E>,
          .write = write_pct<E>, .what = "percentile diameter"};
}
// D90 first, then the other percentiles asked for (D50 has a row of its own), in list order.
template <std::size_t... E>
void append_pct_rows(std::vector<OutField>& rows, std::index_sequence<E...>) {
  rows.push_back(pct_row<11>());
  ((E == 7 || E == 11 ? void() : rows.push_back(pct_row<E>())), ...);
}

// Layer by layer: its thickness, then the fraction of each class in it.
void write_layers(const OutSink& w) {
  const OutVars::Settings& s = os();
  Array1<real>& a = out.work.s1;
  for (int lay = 1; lay <= sed.settings.nlay; ++lay) {
    const std::string suffix = " (" + std::to_string(lay) + ")";
    if (s.thick_on) {
      column(sed.state.db, lay, a);
      w.scalar("Thickness" + suffix, a, "m", kOutAll);
    }
    if (s.bedfrac_on) {
      for (int k = 1; k <= sed.settings.nsed; ++k) {
        for (int i = 1; i <= grid.ncells; ++i) a(i) = sed.state.pbk(i, k, lay);
        w.scalar("Fraction_" + class_tag(k) + suffix, a, "none", kOutAll);
      }
    }
  }
}

bool sed_on() { return sed.settings.on; }

// Suspended concentration at the observation cells: the total concentration times the fraction
// in suspension, of wet cells.
void obs_suspended(const OutObsSink& w) {
  Array1<real>& a = out.work.s1;
  const bool have = sed.work.ctot.allocated() && sed.work.fsus.allocated();
  for (int i = 1; i <= grid.ncellsD; ++i)
    a(i) = have ? static_cast<real>(flow.state.iwet(i)) * sed.work.ctot(i) * sed.work.fsus(i) : 0.0f;
  w.values("Csus", a);
}

// Fraction of each class in the top bed layer, one line a class.
void obs_top_layer(const OutObsSink& w) {
  Array1<real>& a = out.work.s1;
  for (int k = 1; k <= sed.settings.nsed; ++k) {
    for (int i = 1; i <= grid.ncellsD; ++i) a(i) = sed.state.pbk(i, k, 1);
    w.values("bed", a);
  }
}

// --- Save points ---------------------------------------------------------------------------

// 1 in a wet cell, 0 in a dry one.
real wet(int i) { return flow.state.iwet(i) == 1 ? 1.0f : 0.0f; }

// Suspended concentration: the total concentration times the fraction in suspension, of wet cells.
void sp_suspended(const OutSpSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncells; ++i) a(i) = sed.work.fsus(i) * sed.work.ctot(i) * wet(i);
  w.scalar("susp_conc", a);
}

void sp_transport(const OutSpSink& w) {
  w.to_global(sed.work.qtx, sed.work.qty, out.work.s1, out.work.s2);
  w.vector("trans", out.work.s1, out.work.s2);
}

// The vertical mixing coefficient of the suspended load and its correction factor, each a mean
// over the size classes weighted by the fractions of the surface bed layer, of wet cells.
void sp_bed_weighted(const OutSpSink& w) {
  const Array3<real>& pbk = sed.state.pbk;
  Array1<real>& a = out.work.s1;
  const std::pair<const Array2<real>*, const char*> fields[] = {{&sed.work.ikwork2, "susp_epsv"},
                                                                {&sed.work.betas, "susp_beta"}};
  for (const auto& [field, var] : fields) {
    if (!field->allocated()) continue;
    for (int i = 1; i <= grid.ncells; ++i) {
      real sum = 0.0f;
      for (int k = 1; k <= sed.settings.nsed; ++k) sum += (*field)(i, k) * pbk(i, k, 1);
      a(i) = wet(i) * sum;
    }
    w.scalar(var, a);
  }
}

// Bed change since the start of the run, positive up.
void sp_morph_change(const OutSpSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncells; ++i) a(i) = grid.state.zb(i) - grid.state.zb0(i);
  w.scalar("morph", a);
}

// --- Statistics: wet cells only, from the transport the run hands over ---------------------

// Total-load transport: the signed extreme of each component, the net (mean vector) and gross
// (mean magnitude) transport, and a field of ones.
enum { kOnes, kSedMax, kSedMaxMag, kSedNet, kSedNetMag, kSedGross };
constexpr OutStatSet kTransportSets[] = {
    {.name = "Ones", .unit = "none", .keep = true},
    {.name = "Sed_Transp_Max", .unit = "kg/m/s", .vector = true, .restore = true},
    {.name = "Sed_Transp_Max_Mag", .unit = "kg/m/s"},
    {.name = "Sed_Transp_Net", .unit = "kg/m/s", .vector = true, .restore = true},
    {.name = "Sed_Transp_Net_Mag", .unit = "kg/m/s", .restore = true},
    {.name = "Sed_Transp_Gross_Mag", .unit = "kg/m/s", .restore = true},
};

void stat_transport_sample(const StatInputs& in, const OutStatAcc& a) {
  const View1<const real> qtx = in.sed.qtx, qty = in.sed.qty;
  const View1<const int> iwet = flow.state.iwet;
  const View1<real> mx = a.x(kSedMax), my = a.y(kSedMax), nx = a.x(kSedNet), ny = a.y(kSedNet),
                    gross = a.x(kSedGross);
  for (int i = 1; i <= grid.ncells; ++i) {
    if (iwet(i) == 0) continue;
    const real qx = qtx(i), qy = qty(i);
    // The signed component of largest magnitude, each direction on its own.
    if (std::fabs(qx) > std::fabs(mx(i))) mx(i) = qx;
    if (std::fabs(qy) > std::fabs(my(i))) my(i) = qy;
    nx(i) += qx;
    ny(i) += qy;
    gross(i) += std::sqrt(qx * qx + qy * qy);
  }
}

// Net and gross transport: the sums times interval over period length, the time average when
// the interval equals the time step. A cell dry at the end of the period keeps its sums and gets
// no magnitudes.
void stat_transport_finish(const OutStatAcc& a) {
  const View1<const int> iwet = flow.state.iwet;
  const View1<real> mx = a.x(kSedMax), my = a.y(kSedMax), mmag = a.x(kSedMaxMag), nx = a.x(kSedNet),
                    ny = a.y(kSedNet), nmag = a.x(kSedNetMag), gross = a.x(kSedGross);
  const real scale = a.interval / a.length;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (iwet(i) == 0) continue;
    mmag(i) = std::hypot(mx(i), my(i));
    nx(i) *= scale;
    ny(i) *= scale;
    nmag(i) = std::hypot(nx(i), ny(i));
    gross(i) *= scale;
  }
}

// Mean normalised residual of the concentration equation.
constexpr OutStatSet kConcResSets[] = {{.name = "Conc_Norm_Res_Avg", .unit = "none"}};

void stat_conc_res_sample(const StatInputs& in, const OutStatAcc& a) {
  const View1<const real> cres = in.sed.cres;
  const View1<const int> iwet = flow.state.iwet;
  const View1<real> res = a.x(0);
  for (int i = 1; i <= grid.ncells; ++i)
    if (iwet(i) != 0) res(i) += cres(i);
}

void stat_conc_res_finish(const OutStatAcc& a) {
  const View1<const int> iwet = flow.state.iwet;
  const View1<real> res = a.x(0);
  for (int i = 1; i <= grid.ncells; ++i)
    if (iwet(i) != 0) res(i) *= a.ninv;
}

}  // namespace

std::vector<OutField> sed_out_fields() {
  std::vector<OutField> rows{
      {.group = kOutSed, .name = "Concentration", .unit = "kg/m^3", .on = [] { return os().conc_on; },
       .array = []() -> const Array1<real>& { return sed.work.ctot; }, .what = "total concentration", .sup = "Ct", .tec = " ,\"sed\"\n",
       .tec_on = [] { return sed.settings.on; }, .tec_write = [](const OutTecSink& w) { w.block(sed.work.ctot); },
       .obs_group = 3, .obs = "Csus", .obs_on = sed_on, .obs_write = obs_suspended, .sp_group = kSpSed,
       .sp = "susp_conc", .sp_on = [] { return sed.work.fsus.allocated(); }, .sp_write = sp_suspended},
      {.group = kOutSed, .name = "Capacity", .unit = "kg/m^3", .on = [] { return os().capac_on && capacity(); },
       .array = []() -> const Array1<real>& { return sed.work.cstot; }, .what = "total transport capacity", .sup = "Ctstar",
       .sup_on = [] { return os().capac_on && sed.work.cstot.allocated(); }},
      {.group = kOutSed, .name = "Concentration_01", .unit = "kg/m^3", .on = [] { return os().concfrac_on; },
       .write = write_class_concentrations, .what = "concentration and capacity of each class"},
      {.group = kOutSed, .name = "Total_Sediment_Transport", .unit = "kg/m/s",
       .write = [](const OutSink& w) { w.vector("Total_Sediment_Transport", sed.work.qtx, sed.work.qty, "kg/m/s", kOutWet); },
       .what = "total-load transport", .sup = "Qt",
       .sup_write = [](const OutSupSink& w) { w.vector("Total_Sediment_Transport", "Qt", sed.work.qtx, sed.work.qty); },
       .obs_group = 3, .obs = "qtx qty", .obs_on = sed_on,
       .obs_write = [](const OutObsSink& w) {
         w.values("qtx", sed.work.qtx);
         w.values("qty", sed.work.qty);
       },
       .sp_group = kSpSed, .sp = "trans", .sp_write = sp_transport},
      {.group = kOutSed, .name = "Fraction_Suspended", .unit = "none", .on = [] { return os().fracsusp_on; },
       .array = []() -> const Array1<real>& { return sed.work.fsus; }, .what = "fraction of the load in suspension", .sup = "rs",
       .sup_on = [] { return os().fracsusp_on && sed.work.fsus.allocated(); }},
      {.group = kOutSed, .name = "Conc_Res", .unit = "-", .on = [] { return diag.debug_mode; },
       .array = []() -> const Array1<real>& { return sed.work.cres; }, .what = "residual of the transport equation"},
      {.group = kOutSed, .name = "alphat", .unit = "", .on = [] { return os().adaptcoef_on; },
       .array = []() -> const Array1<real>& { return sed.work.alphat; }, .what = "adaptation coefficient"},
      {.group = kOutSed, .name = "vLsus", .unit = "m", .on = [] { return os().adaptlen_susp_on; },
       .array = []() -> const Array1<real>& { return sed.work.vlsus; }, .what = "adaptation length of the suspended load"},
      {.group = kOutSed, .name = "vLtot", .unit = "m", .on = [] { return os().adaptlen_tot_on; },
       .array = []() -> const Array1<real>& { return sed.work.vltot; }, .what = "adaptation length of the total load"},
      {.group = kOutSed, .name = "Beta_t", .unit = "", .on = [] { return os().sedcor_tot_on; },
       .write = [](const OutSink& w) { write_first_column<&SedVars::Work::btk>(w, "Beta_t", ""); },
       .what = "total-load correction factor of class 1"},
      {.group = kOutSed, .name = "Beta_s", .unit = "", .on = [] { return os().sedcor_susp_on; },
       .write = [](const OutSink& w) { write_first_column<&SedVars::Work::betas>(w, "Beta_s", ""); },
       .what = "suspended-load correction factor of class 1", .sp_group = kSpSed, .sp = "susp_epsv susp_beta",
       .sp_on = [] { return sed.state.pbk.allocated(); }, .sp_write = sp_bed_weighted},
      {.group = kOutSed, .name = "u_b", .unit = "m/s", .on = [] { return os().bedloadvel_on; },
       .write = [](const OutSink& w) { write_first_column<&SedVars::Work::u_b>(w, "u_b", "m/s"); },
       .what = "bed-load velocity of class 1"},
      {.group = kOutSed, .name = "Wave_Sed_Trans_Onshore", .unit = "m^2/s", .on = [] { return sed.settings.wave_on; },
       .write = write_wave_transport, .what = "onshore wave-induced transport, and along the wave direction"},
      // Bed composition.
      {.group = kOutBedcomp, .name = "D50", .unit = "mm", .cells = kOutAll, .write = write_d50,
       .what = "median grain diameter"},
  };
  append_pct_rows(rows, std::make_index_sequence<kSedNumPct>());
  rows.push_back({.group = kOutBedcomp, .name = "Thickness (1)", .unit = "m", .cells = kOutAll,
                  .on = [] { return os().thick_on || os().bedfrac_on; }, .write = write_layers,
                  .what = "thickness and class fractions of each bed layer", .obs_group = 4, .obs = "bed",
                  .obs_on = sed_on, .obs_write = obs_top_layer});
  // The bed change that the transport makes, at the save points only: the global output has it
  // from the bed rows whatever moves the bed.
  rows.push_back({.name = "morph", .unit = "m", .what = "bed change by the sediment transport, at the save points",
                  .sp_group = kSpMorph, .sp = "morph",
                  .sp_on = [] { return sed.settings.on && grid.state.zb0.allocated(); }, .sp_write = sp_morph_change});
  return rows;
}

std::vector<OutStat> sed_stat_fields() {
  return {
      {.group = kStatSed, .sets = kTransportSets,
       .init = [](const OutStatAcc& a) { a.x(kOnes).fill(1.0f); }, .sample = stat_transport_sample,
       .finish = stat_transport_finish, .what = "total-load transport: extremes, net and gross transport"},
      {.group = kStatSed, .sets = kConcResSets, .sample = stat_conc_res_sample, .finish = stat_conc_res_finish,
       .what = "normalised residual of the concentration equation"},
  };
}

}  // namespace tav
