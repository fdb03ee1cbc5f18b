#include "sediment/sed_init.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/math_utils.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"
#include "sediment/sed_bedcomp.hpp"
#include "sediment/sed_bedread.hpp"
#include "sediment/sed_bnd_read.hpp"
#include "sediment/sed_capacity.hpp"
#include "sediment/sed_corr.hpp"
#include "sediment/sed_dryero.hpp"
#include "sediment/sed_grain.hpp"
#include "sediment/sed_mixlay.hpp"
#include "sediment/sed_setup.hpp"
#include "sediment/sed_step.hpp"
#include "sediment/sed_vars.hpp"
#include "structures/struct_terms.hpp"

namespace tav {

namespace {

using S = SedVars::Settings;
using W = SedVars::Work;

std::size_t slot_of(int p) { return static_cast<std::size_t>(sed_pct_slot(p) - 1); }
const SedPctDataset& pct_entry(const SedLayerRec& l, int p) { return l.pct[slot_of(p)]; }
std::string layer_line(int j) { return "  Bed Layer: " + free_int(j); }

// The dataset of percentile p of layer j [mm].
const Array1<real>& read_pct(int j, int p) { return sed_pct_read(j, sed_pct_slot(p)); }

// A log-normal composition needs a geometric standard deviation of at least 1.
void check_sigma(int j) {
  const real sg = sed.settings.layer(j).sigma;
  if (!(sg >= 1.0f))
    diag_print_error("Missing geometric standard deviation for ", layer_line(j), "  Value: " + free_real(sg),
                     "  Give SEDIMENT_STANDARD_DEVIATION (at least 1)");
}

// Single grain size: one class, one layer of fraction 1; d50 from the class or the D50 dataset.
void single_size() {
  S& s = sed.settings;
  W& w = sed.work;
  sed.state.pbk.resize(grid.ncellsD, 1, 1);
  sed.state.pbk.fill(1.0f);
  const int slot50 = sed_pct_slot(50);
  auto d50_file = [&] {
    return s.layer.size() >= 1 ? trim(s.layer(1).pct[static_cast<std::size_t>(slot50 - 1)].file) : std::string();
  };
  if (s.nlay == 1 && !d50_file().empty()) s.d50_ds = true;
  if (s.d50_const) s.d50_ds = false;
  if (s.d50_ds) {
    if (d50_file().empty()) {
      diag_print_warning("Missing D50 dataset for variable D50", "  Using transport grain size as D50");
      s.d50_ds = false;
    } else {
      const Array1<real>& v = read_pct(1, 50);
      for (int i = 1; i <= grid.ncells; ++i) w.d50(i) = v(i) / 1000.0f;
    }
  }
  if (s.nsed == 0) {
    // Without a size class the grain size is the mean of the D50 dataset; without that either
    // there is no grain size at all.
    if (!s.d50_ds)
      diag_print_error("Missing sediment grain size", "  No size class and no D50 dataset given",
                       "  Give CONSTANT_GRAIN_SIZE, MULTIPLE_GRAIN_SIZES, a size-class block or D50_DATASET");
    s.d50_fromds = true;
    s.nsed = 1;
    s.nlay = 1;
    sed_class_grow();
    sed_layer_grow();
    real sum = 0.0f;
    for (int i = 1; i <= grid.ncells; ++i) sum += w.d50(i);
    s.sclass(1).diam = 1000.0f * sum / static_cast<real>(grid.ncells);
  }
  if (!(s.sclass(1).diam > 0.0f)) diag_print_error("Missing grain size for ", "  Size class: 1");
  w.diam.resize(s.nsed);
  w.diam.fill(s.sclass(1).diam / 1000.0f);
  if (!s.d50_ds) w.d50.fill(w.diam(1));
  for (int i = 1; i <= grid.ncellsD; ++i) w.d90(i) = 2.5f * w.d50(i);
}

// Class diameters and limits [mm] derived from layer 1 when no class gives a diameter.
void classes_from_layer() {
  S& s = sed.settings;
  W& w = sed.work;
  SedLayerRec& l = s.layer(1);
  Array1<real> d50;
  switch (l.comp_mode) {
    case SedCompInput::kD50Sigma:
      check_sigma(1);
      d50 = read_pct(1, 50);
      break;
    case SedCompInput::kD16D50D84: {
      const real m16 = mean_val(grid.ncells, read_pct(1, 16)), m84 = mean_val(grid.ncells, read_pct(1, 84));
      l.sigma = std::sqrt(m84 / m16);
      d50 = read_pct(1, 50);
      break;
    }
    case SedCompInput::kD35D50D90: {
      const real m35 = mean_val(grid.ncells, read_pct(1, 35)), m90 = mean_val(grid.ncells, read_pct(1, 90));
      l.sigma = std::pow(m90 / m35, 0.61f);
      d50 = read_pct(1, 50);
      break;
    }
    default:
      diag_print_error("Cannot determine sediment size class diameters");
  }
  sed_class_limits(s.nsed, grid.ncells, d50, l.sigma, w.diamlim);
  sed_diams_from_limits(s.nsed, w.diamlim, w.diam);
}

// Class diameters and limits [mm] from the class records: a diameter, or limits whose
// geometric mean is the diameter; limits of diameter classes lie midway in ln d between
// neighbouring diameters, the end limits mirrored about the end diameters.
void classes_from_records() {
  S& s = sed.settings;
  W& w = sed.work;
  const int n = s.nsed;
  for (int k = 1; k <= n; ++k) {
    const SedClassRec& c = s.sclass(k);
    if (c.diam_mode == SedDiamInput::kDiameter)
      w.diam(k) = c.diam;
    else if (c.diam_mode == SedDiamInput::kLimits)
      w.diam(k) = std::sqrt(c.diam_lo * c.diam_hi);
    else diag_print_error("Missing grain size for ", "  Size class: " + free_int(k));
  }
  for (int k = 2; k <= n; ++k) {
    const SedClassRec& c = s.sclass(k);
    if (c.diam_mode == SedDiamInput::kDiameter) {
      w.diamlim(k) = std::sqrt(w.diam(k) * w.diam(k - 1));
    } else {
      w.diamlim(k) = c.diam_lo;
      w.diamlim(k + 1) = c.diam_hi;
    }
  }
  const SedClassRec& c1 = s.sclass(1);
  if (c1.diam_mode == SedDiamInput::kDiameter) {
    w.diamlim(1) = w.diam(1) * w.diam(1) / w.diamlim(2);
  } else {
    w.diamlim(1) = c1.diam_lo;
    w.diamlim(2) = c1.diam_hi;
  }
  const SedClassRec& cn = s.sclass(n);
  if (cn.diam_mode == SedDiamInput::kDiameter) {
    w.diamlim(n + 1) = w.diam(n) * w.diam(n) / w.diamlim(n);
  } else {
    w.diamlim(n) = cn.diam_lo;
    w.diamlim(n + 1) = cn.diam_hi;
  }
}

// Composition mode of a specified layer that the cards left at NONE, from the percentile
// datasets given.
void choose_comp_mode(int j) {
  SedLayerRec& l = sed.settings.layer(j);
  int n = 0;
  for (const SedPctDataset& d : l.pct) n += d.given ? 1 : 0;
  const auto given = [&](int p) { return pct_entry(l, p).given; };
  if (n == 0) {
    if (l.frac.size() > 0) l.comp_mode = SedCompInput::kSizeClassFractions;
  } else if (n == 1) {
    if (!given(50) || !(l.sigma >= 1.0f))
      diag_print_error("Could not determine bed layer composition mode for ", layer_line(j));
    l.comp_mode = SedCompInput::kD50Sigma;
  } else if (n == 2) {
    diag_print_error("Invalid number of input percentile diameter datasets for ", layer_line(j));
  } else if (n == 3) {
    l.comp_mode = (given(16) && given(84))   ? SedCompInput::kD16D50D84
                  : (given(35) && given(90)) ? SedCompInput::kD35D50D90
                                             : SedCompInput::kPercentiles;
  } else {
    l.comp_mode = SedCompInput::kPercentiles;
  }
}

void set_out(std::initializer_list<int> ps) {
  for (int p : ps) sed.work.pct_out[slot_of(p)] = true;
}

// Fractions of specified layer j by its composition mode [diameters in mm].
void layer_composition(int j) {
  S& s = sed.settings;
  W& w = sed.work;
  SedLayerRec& l = s.layer(j);
  const int n = s.nsed;
  View2<real> plane = sed_pbk_layer(j);
  switch (l.comp_mode) {
    case SedCompInput::kNone:
      if (j == 1) diag_print_error("Bed composition for first layer must be specified");
      break;
    case SedCompInput::kD50Sigma:
      set_out({35, 50, 90});
      check_sigma(j);
      sed_frac_lognormal(n, w.diam, w.diamlim, grid.ncells, read_pct(j, 50), l.sigma, plane);
      break;
    case SedCompInput::kD16D50D84:
      set_out({16, 50, 84});
      sed_frac_d16d84(n, w.diam, w.diamlim, grid.ncells, read_pct(j, 16), read_pct(j, 50), read_pct(j, 84), plane);
      break;
    case SedCompInput::kD35D50D90:
      set_out({35, 50, 90});
      sed_frac_percentiles(n, w.diam, w.diamlim, grid.ncells, read_pct(j, 35), read_pct(j, 50), read_pct(j, 90),
                           plane);
      break;
    case SedCompInput::kSizeClassFractions: {
      set_out({35, 50, 90});
      if (l.frac.size() < n)
        diag_print_error("Number of sediment classes is defined incorrectly", layer_line(j),
                         "  Fractions given: " + free_int(l.frac.size()) + ", size classes: " + free_int(n));
      real sum = 0.0f;
      for (int k = 1; k <= n; ++k) sum += l.frac(k);
      for (int k = 1; k <= n; ++k) {
        const real f = l.frac(k) / sum;
        for (int i = 1; i <= grid.ncellsD; ++i) plane(i, k) = f;
      }
      break;
    }
    case SedCompInput::kFractionsDataset:
      set_out({35, 50, 90});
      sed_frac_datasets(j, l.frac_file, l.frac_path);
      break;
    default:
      sed_percentile_read(j);
      for (int s2 = 1; s2 <= kSedNumPct; ++s2)
        if (l.pct[static_cast<std::size_t>(s2 - 1)].given) w.pct_out[static_cast<std::size_t>(s2 - 1)] = true;
      break;
  }
}

// Composition of every layer: specified layers by their mode, the others from the nearest
// layer above that has one.
void bed_composition() {
  S& s = sed.settings;
  if (!s.layer(1).given) diag_print_error("Bed composition for first layer must be specified");
  for (int j = 1; j <= s.nlay; ++j) {
    if (!s.layer(j).given) continue;
    if (s.layer(j).comp_mode == SedCompInput::kNone) choose_comp_mode(j);
    layer_composition(j);
  }
  for (int j = 2; j <= s.nlay; ++j) {
    if (s.layer(j).comp_mode != SedCompInput::kNone) continue;
    int a = j - 1;
    while (a >= 1 && s.layer(a).comp_mode == SedCompInput::kNone) --a;
    if (a < 1) continue;
    View2<real> from = sed_pbk_layer(a), to = sed_pbk_layer(j);
    for (int k = 1; k <= s.nsed; ++k)
      for (int i = 1; i <= grid.ncellsD; ++i) to(i, k) = from(i, k);
    s.layer(j).pct = s.layer(a).pct;
  }
}

// Initial thickness of every layer [m], by its thickness mode.
void layer_thickness() {
  S& s = sed.settings;
  Array2<real>& db = sed.state.db;
  auto fill_col = [&](int j, real t) {
    for (int i = 1; i <= grid.ncellsD; ++i) db(i, j) = t;
  };
  for (int j = 1; j <= s.nlay; ++j) {
    SedLayerRec& l = s.layer(j);
    switch (l.thick_mode) {
      case SedThickInput::kConstant:
      case SedThickInput::kLayerThickness:
        if (!(l.thick > 0.0f))
          diag_print_error("Missing bed layer thickness for ", layer_line(j), "  Thickness: " + free_real(l.thick),
                           "  Thickness method: " + std::string(sed_word(kSedThickNames, l.thick_mode)));
        fill_col(j, l.thick);
        break;
      case SedThickInput::kLayerDataset: {
        Array1<real> v(grid.ncellsD);
        int status = 0;
        read_scal_dataset(l.thick_file, l.thick_path, v, status);
        if (status != 0)
          diag_print_error("Problem reading bed layer thickness dataset", "  File: " + trim(l.thick_file),
                           "  Path: " + trim(l.thick_path));
        for (int i = 1; i <= grid.ncells; ++i) {
          if (!(v(i) >= 0.0f) || !std::isfinite(v(i)))
            diag_print_error("Invalid bed layer thickness", "  File: " + trim(l.thick_file),
                             "  Path: " + trim(l.thick_path), "  Cell: " + free_int(i) + "  Thickness: " + free_real(v(i)));
          db(i, j) = v(i);
        }
        break;
      }
      default:
        if (j == 1) {
          fill_col(1, s.laymax_thick);
          l.thick = s.laymax_thick;
          break;
        }
        int a = j - 1;
        while (a >= 1 && s.layer(a).thick_mode == SedThickInput::kNone) --a;
        if (a >= 1) {
          const SedLayerRec& u = s.layer(a);
          for (int i = 1; i <= grid.ncellsD; ++i) db(i, j) = db(i, a);
          l.thick_mode = u.thick_mode;
          l.thick_file = u.thick_file;
          l.thick_path = u.thick_path;
          l.thick = u.thick;
        } else {
          fill_col(j, s.laymax_thick);
          l.thick = s.laymax_thick;
          l.thick_mode = SedThickInput::kConstant;
        }
        break;
    }
  }
}

// A given top layer at least twice the minimum thickness becomes the mixing layer over a new
// layer 2 of the rest (both of its composition); the given layers below move down one, and the
// two deepest merge. The total thickness of every cell is kept.
void split_top_layer() {
  S& s = sed.settings;
  Array2<real>& db = sed.state.db;
  Array2<real>& db1 = sed.work.db1;
  Array3<real>& pbk = sed.state.pbk;
  const int n = s.nlay, nsed = s.nsed;
  for (int i = 1; i <= grid.ncells; ++i) {
    // A mixing layer as thick as the given top layer or thicker takes all of it: no split.
    if (db1(i, 1) + 1e-6f < 2.0f * s.laymin_thick || db(i, 1) >= db1(i, 1)) {
      db(i, 1) = db1(i, 1);
      continue;
    }
    // Layers n-1 and n merge into n; the given layers n-2 .. 2 move to n-1 .. 3 (from the
    // bottom up, so nothing is overwritten before it moved); the top splits into 1 and 2.
    const real t1 = db1(i, n - 1), t2 = db1(i, n);
    for (int k = 1; k <= nsed; ++k)
      pbk(i, k, n) = (t1 + t2) > 0.0f ? (t1 * pbk(i, k, n - 1) + t2 * pbk(i, k, n)) / (t1 + t2) : pbk(i, k, n);
    db(i, n) = t1 + t2;
    for (int j = n - 1; j >= 3; --j) {
      db(i, j) = db1(i, j - 1);
      for (int k = 1; k <= nsed; ++k) pbk(i, k, j) = pbk(i, k, j - 1);
    }
    db(i, 2) = db1(i, 1) - db(i, 1);
    for (int k = 1; k <= nsed; ++k) pbk(i, k, 2) = pbk(i, k, 1);
  }
  db1 = db;
}

// Several size classes: classes and limits, the layered bed and its thicknesses.
void several_sizes() {
  S& s = sed.settings;
  W& w = sed.work;
  if (s.nsed < 2) s.nsed = 5;
  if (s.nlay < 5) s.nlay = 5;
  sed_layer_grow();
  sed_class_grow();
  s.laymax_thick = std::max(s.laymax_thick, 5.0f * s.laymin_thick);
  if (s.mixlay_const) s.mixlay_thick = std::max(s.mixlay_thick, s.mixlay_min);
  w.diam.resize(s.nsed);
  w.diamlim.resize(s.nsed + 1);
  bool diameters = false;
  for (const SedClassRec& c : s.sclass) diameters = diameters || c.diam_mode != SedDiamInput::kNotGiven;
  if (!diameters)
    classes_from_layer();
  else classes_from_records();

  const int nD = grid.ncellsD;
  w.dzbk.resize(nD, s.nsed);
  sed.state.pbk.resize(nD, s.nsed, s.nlay);
  w.pbk1.resize(nD, s.nsed);
  w.pbkint.resize(nD, s.nsed);
  bed_composition();

  for (real& d : w.diam) d /= 1000.0f;
  for (real& d : w.diamlim) d /= 1000.0f;
  for (int k = 1; k <= s.nsed; ++k)
    for (int i = 1; i <= nD; ++i) w.pbk1(i, k) = sed.state.pbk(i, k, 1);
  w.cumfrac.resize(s.nsed + 1);
  for (int m = 1; m <= s.nsed + 1; ++m) w.cumfrac(m) = std::log(w.diamlim(m));
  sed_percentile_diameter(50.0f, w.d50);
  sed_percentile_diameter(90.0f, w.d90);

  sed.state.db.resize(nD, s.nlay);
  w.db1.resize(nD, s.nlay);
  layer_thickness();
  w.db1 = sed.state.db;
  sed_mixlay_thickness(run_with_waves(run.run_mode), wavefl.work.worb, wavefl.work.wper);
  split_top_layer();
}

// A fall velocity that is below zero or not a number: grains lighter than the water
// (SEDIMENT_DENSITY at or below WATER_DENSITY), which rise instead of settling and for which no
// formula holds, or a given velocity that is missing.
[[noreturn]] void bad_fall_velocity(int k, real d, real ws) {
  const SedVars::Settings& s = sed.settings;
  const std::string why = !(s.rhosed > flow.settings.rhow) ? "  SEDIMENT_DENSITY must be larger than WATER_DENSITY"
                          : s.sclass(k).fall_method == SedFallMethod::kValue
                              ? "  No fall velocity given for the size class"
                              : "  The fall velocity formula gives no settling velocity";
  diag_print_error("Problem specifying sediment fall velocity", why,
                   "  Size class " + std::to_string(k) + ", diameter " + trim(fmt_es(d * 1000.0f, 12, 4)) + " mm",
                   "  SEDIMENT_DENSITY " + trim(fmt_f(s.rhosed, 14, 1)) + " kg/m^3, WATER_DENSITY " +
                       trim(fmt_f(flow.settings.rhow, 14, 1)) + " kg/m^3",
                   "  Fall velocity: " + trim(fmt_es(ws, 12, 4)) + " m/s");
}

// Fall velocity, D* and the incipient-motion threshold of every class.
void grain_properties() {
  S& s = sed.settings;
  W& w = sed.work;
  const FlowVars::Settings& f = flow.settings;
  const int n = s.nsed;
  for (Array1<real>* a : {&w.wsfall, &w.dstar, &w.shields_cr, &w.tau_cr, &w.coreyk}) a->resize(n);
  const real drho_g = (s.rhosed - f.rhow) * f.grav;
  for (int k = 1; k <= n; ++k) {
    const SedClassRec& c = s.sclass(k);
    const real d = w.diam(k);
    const real dstar = s.dstar_fac * d;
    w.dstar(k) = dstar;
    w.coreyk(k) = c.corey;
    if (c.fall_method == SedFallMethod::kValue)
      w.wsfall(k) = c.fall_vel;
    else if (c.fall_method == SedFallMethod::kWuWang)
      w.wsfall(k) = sed_fall_wuwang(f.viscos, c.corey, d, dstar);
    else w.wsfall(k) = sed_fall_soulsby(f.viscos, d, dstar, 0.0f);
    if (!(w.wsfall(k) >= 0.0f) || !(s.rhosed > f.rhow)) bad_fall_velocity(k, d, w.wsfall(k));
    real th = 0.0f, tau = 0.0f;
    if (c.crit_method == SedCritMethod::kShields) {
      th = c.shields_crit;
      tau = th * drho_g * d;
    } else if (c.crit_method == SedCritMethod::kShearStress) {
      tau = c.tau_crit;
      th = tau / (drho_g * d);
    } else {
      th = c.crit_method == SedCritMethod::kWuWang ? sed_shields_crit_wuwang(dstar) : sed_shields_crit_soulsby(dstar);
      tau = th * drho_g * d;
    }
    w.shields_cr(k) = th;
    w.tau_cr(k) = tau;
    if (th < 0.0f || tau < 0.0f) diag_print_error("Problem specifying incipient motion");
  }
}

// Arrays of (cells, classes) sized and filled.
void cells_classes(std::initializer_list<Array2<real>*> arrays, real v) {
  for (Array2<real>* a : arrays) {
    a->resize(grid.ncellsD, sed.settings.nsed);
    a->fill(v);
  }
}
void cells(std::initializer_list<Array1<real>*> arrays, real v) {
  for (Array1<real>* a : arrays) {
    a->resize(grid.ncellsD);
    a->fill(v);
  }
}

// The state arrays with their starting values. The older time level of the concentration and
// the correction factor exists whenever the three-level scheme may be used in a step.
void state_arrays() {
  W& w = sed.work;
  const bool level2 = flow.settings.theta > 1e-4f;
  cells_classes({&sed.state.ctk, &w.ctk1, &w.ctkstar, &w.ctstarp, &w.ikwork3, &w.ikwork2, &w.dcx, &w.dcy}, 0.0f);
  if (level2) cells_classes({&w.ctk2}, 0.0f);
  cells_classes({&w.rsk}, 1.0f);
  // One size: the bed change of the class is the bed change, and the inflow records split a
  // total rate by a mixing-layer fraction of 1.
  if (sed.settings.single) {
    cells_classes({&w.dzbk}, 0.0f);
    cells_classes({&w.pbk1}, 1.0f);
  }
  cells({&w.ctot, &w.cstot, &w.resid, &w.cres, &w.qtx, &w.qty, &w.dzb}, 0.0f);
  cells({&w.fsus, &w.alphat}, 1.0f);
  w.zb1 = grid.state.zb;
  sed_bed_exact_from(grid.state.zb);
  if (!grid.state.zb0.allocated()) grid.state.zb0 = grid.state.zb;
}

// Adaptation lengths of the methods that keep them per cell.
void adaptation_lengths() {
  S& s = sed.settings;
  W& w = sed.work;
  const SedAdaptTotal m = s.adapt_tot;
  const bool bed_susp = m == SedAdaptTotal::kMaxBedSuspLength || m == SedAdaptTotal::kWghtAvgBedSuspLength;
  if (bed_susp) {
    cells({&w.vlbed}, s.alen_bed);
    cells({&w.vlsus}, s.alen_susp);
  }
  if (m == SedAdaptTotal::kSpatialLength || bed_susp) cells({&w.vltot}, s.alen_tot);
  if (m != SedAdaptTotal::kSpatialLength) return;
  int status = 0;
  read_scal_dataset(s.alen_file, s.alen_path, w.vltot, status);
  if (status < 0)
    diag_print_error("Could not read adaptation length dataset", "  File: " + trim(s.alen_file),
                     "  Path: " + trim(s.alen_path));
  // The length divides the exchange term: none may be zero, negative or not a number.
  for (int i = 1; i <= grid.ncells; ++i)
    if (!(w.vltot(i) > 0.0f) || !std::isfinite(w.vltot(i)))
      diag_print_error("Invalid adaptation length", "  File: " + trim(s.alen_file), "  Path: " + trim(s.alen_path),
                       "  Cell: " + free_int(i) + "  Length: " + free_real(w.vltot(i)) + " m",
                       "  Lengths must be positive");
}

// The exponent of the PARKER and WU hiding formulas that goes with each transport formula.
real hiding_exponent(SedCapForm f) {
  switch (f) {
    case SedCapForm::kVanRijn:
    case SedCapForm::kSoulsby:
      return 0.3f;
    case SedCapForm::kWatanabe:
      return 0.5f;
    case SedCapForm::kWu:
      return 0.6f;
    case SedCapForm::kLundKemo:
      break;
  }
  return 1.0f;
}

// Hiding and exposure: the formula and coefficient in force when the cards left them open.
void hiding() {
  S& s = sed.settings;
  if (s.hidexp == SedHiding::kNotGiven) s.hidexp = (s.nsed == 1 && s.d50_ds) ? SedHiding::kParker : SedHiding::kWu;
  if (s.hidexp != SedHiding::kNone) cells_classes({&sed.work.varsigma}, 1.0f);
  if (s.hidexp_coef < 0.0f) s.hidexp_coef = hiding_exponent(s.capform);
}

// Hard bottom from its dataset of depths: elevations, lowered to the bed where they lie above it.
void sed_hardbottom_init() {
  S& s = sed.settings;
  W& w = sed.work;
  int status = 0;
  // Depths below the datum, positive downwards; the null value marks cells without a hard bottom.
  constexpr DsetRange kHardRange{"Hard-bottom depth", "m", -1.0e4f, 1.0e4f, false, false, true};
  read_scal_dataset(s.hard_file, s.hard_path, w.hardzb, status, kHardRange);
  if (status != 0)
    diag_print_error("Could not open hardbottom dataset: ", "  File: " + trim(s.hard_file),
                     "  Path: " + trim(s.hard_path));
  s.nhard = sed_hardbottom_set(grid.ncells, grid.state.zb, w.hardzb, w.idhard, w.hardaux);
  s.hardbottom = s.nhard > 0;
  if (!s.hardbottom) {
    w.idhard.clear();
    w.hardaux.clear();
  }
}

}  // namespace

void sed_init() {
  S& s = sed.settings;
  W& w = sed.work;
  const FlowVars::Settings& f = flow.settings;
  const int nD = grid.ncellsD;

  if (s.dryero_on) sed_dryero_check_slopes(s.dryero_slopemin, s.dryero_slopemax);

  s.sg = s.rhosed / f.rhow;
  s.solid = 1.0f - s.poros;
  s.rgrav = (s.sg - 1.0f) * f.grav;
  s.dstar_fac = sed_dimless_diam(f.grav, f.viscos, s.sg, 1.0f);
  w.d50.resize(nD);
  w.d90.resize(nD);

  if (s.nsed > 1) s.single = false;
  if (s.single) single_size();
  else several_sizes();

  grain_properties();
  state_arrays();
  adaptation_lengths();

  s.repose_angle = std::tan(s.repose_angle * 0.017453292f);
  cells_classes({&w.sb, &w.slopework}, 0.0f);
  if (s.bedslope_form == SedBedSlope::kNotGiven) s.bedslope_form = SedBedSlope::kNone;
  hiding();

  cells({&w.hardzb}, -999.0f);
  if (s.hardbottom) sed_hardbottom_init();
  struct_hardbottom_init(w.hardzb);

  s.maxit = sed_maxit_default(s.maxit, grid.ncells, s.nsed, s.morfac);

  if (!run_with_waves(run.run_mode)) s.wave_on = false;
  // Only the LUND-KEMO formula gives a wave-induced transport rate; with another formula the term
  // would carry nothing while its output claimed a result.
  if (s.wave_on && s.capform != SedCapForm::kLundKemo) {
    diag_print_warning("Wave-induced sediment transport needs the LUND-KEMO transport formula",
                       "  TRANSPORT_FORMULA " + std::string(sed_word(kSedCapformNames, s.capform)) +
                           ": WAVE_INDUCED_SED_TRANS is turned off");
    s.wave_on = false;
  }
  if (s.wave_on) {
    s.wfac_sus_on = s.scale_onshore * s.scale_susp * s.scale_roller;
    s.wfac_bed_on = s.scale_bed * s.scale_onshore * s.scale_asym;
    s.wfac_sus_off = s.scale_susp * s.scale_offshore * s.scale_undertow;
    s.wfac_bed_off = s.scale_bed * s.scale_offshore * s.scale_undertow;
    cells_classes({&w.qwon, &w.qwave}, 0.0f);
  }

  s.watanabe_k = s.watanabe_a / f.rhow * f.gravinv;
  sed_bnd_read();

  cells_classes({&w.btk, &w.btk1, &w.betas}, s.totcorr);
  if (f.theta > 1e-4f) cells_classes({&w.btk2}, s.totcorr);
  if (s.profile != SedProfile::kConstant) sed_betas_table_init();
  cells_classes({&w.u_b}, 0.0f);

  // With a constant mixing coefficient the eddy diffusivity divided by the Schmidt number
  // vanishes and only the constant remains.
  if (s.mix_const) s.schmidt = 1e25f;
  else s.mix_coef = 0.0f;
  s.cap_max = std::min(s.cap_max, (1.0f - s.poros) * s.rhosed);
  sed_step_alloc();
}

}  // namespace tav
