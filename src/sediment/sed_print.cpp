// The "Sediment Transport" block of the settings summary.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "sediment/sed_cards.hpp"
#include "sediment/sed_init.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

using S = SedVars::Settings;
using Lines = std::vector<std::string>;

// Looks up the printed name of an enumerator by using its integer value as the index, so each
// table must keep the order of its enum. A value outside the table gives an empty string, leaving
// the label with nothing after it instead of reading past the end.
template <class T, class E>
std::string name_of(const T& table, E choice) {
  // The sign is tested before the cast to std::size_t, because a negative value would turn into a
  // huge index there.
  const int i = static_cast<int>(choice);
  return (i >= 0 && static_cast<std::size_t>(i) < std::size(table)) ? rtrim(std::string(table[static_cast<std::size_t>(i)]))
                                                                    : std::string();
}

// Takes the percentile itself, such as 50, and not its position. sed_pct_slot counts slots from 1
// while pct is indexed from 0, hence the subtraction.
const SedPctDataset& pct_of(const SedLayerRec& l, int p) {
  return l.pct[static_cast<std::size_t>(sed_pct_slot(p) - 1)];
}

// Reads entry 1 of the class arrays, the one that stands for the whole bed when a single grain
// size is used. Diameters are held in metres and printed in millimetres: 0.0002 becomes 0.200.
void grain_single(Lines& l, const S& s) {
  const SedVars::Work& w = sed.work;
  l.push_back("    Charactestic Diameter:    " + fmt_f(w.diam(1) * 1000.0f, 8, 3) + "   mm");
  l.push_back("    Fall Velocity:          " + fmt_f(w.wsfall(1), 10, 4) + " m/s");
  l.push_back("    Corey Shape Factor:     " + fmt_f(w.coreyk(1), 10, 4));
  if (s.capform == SedCapForm::kLundKemo) {
    l.push_back("    Shields Parameter:      " + fmt_f(w.shields_cr(1), 10, 4));
    l.push_back("    Critical Shear Stress:  " + fmt_f(w.tau_cr(1), 10, 4) + " Pa");
  }
  // The flags are tested in order of precedence and the first one set picks the line, so a size
  // from the dataset hides the other two.
  if (s.d50_fromds) {
    l.emplace_back("    Grain Size Determined from D50 Dataset");
  } else if (s.d50_transport) {
    l.emplace_back("    Transport Grain Size Specified");
  } else if (s.d50_const) {
    l.emplace_back("    Constant Grain Size Specified");
    // Reached when a constant size was chosen although a D50 dataset is also present; the constant
    // takes precedence in that case.
    if (s.d50_ds) l.emplace_back("    WARNING: D50 Dataset will be Ignored");
  }
}

// The counterpart of grain_single for several classes, with one row per class. The headings and
// the rows branch on the same flag, so a column added to one must be added to the other in both
// variants.
void grain_table(Lines& l, const S& s) {
  const SedVars::Work& w = sed.work;
  const bool lk = s.capform == SedCapForm::kLundKemo;
  if (lk) {
    l.emplace_back("    Size   Characteristic    Fall        Shields    Critical   Corey Shape");
    l.emplace_back("    Class   Diameter,mm   Velocity,m/s  Parameter   Stress,Pa     Factor");
  } else {
    l.emplace_back("    Size   Characteristic    Fall      Corey Shape");
    l.emplace_back("    Class   Diameter,mm   Velocity,m/s   Factor");
  }
  for (int k = 1; k <= s.nsed; ++k) {
    std::string r = "   " + fmt_i(k, 3) + " " + "   " + fmt_f(w.diam(k) * 1000.0f, 10, 4) + "   " + fmt_f(w.wsfall(k), 10, 4);
    if (lk)
      r += "   " + fmt_f(w.shields_cr(k), 10, 4) + "   " + fmt_f(w.tau_cr(k), 10, 4) + "  " + fmt_f(w.coreyk(k), 10, 3);
    else
      r += "   " + fmt_f(w.coreyk(k), 10, 4);
    l.push_back(r);
  }
}

// Prints the total-load method with its parameters, then the separate bed-load and suspended-load
// methods where the total is built from both.
void adaptation(Lines& l, const S& s) {
  l.emplace_back("  Total-load Adaptation Coefficient");
  l.push_back("    Method:                     " + name_of(kSedAdaptTotNames, s.adapt_tot));
  // Methods that have no parameter of their own to show fall through to the default and print
  // their name alone.
  switch (s.adapt_tot) {
    case SedAdaptTotal::kConstantLength:
      l.push_back("    Adaptation length:         " + fmt_f(s.alen_tot, 6, 2) + " m");
      break;
    case SedAdaptTotal::kConstantTime:
      l.push_back("    Adaptation time:           " + fmt_f(s.atime_tot, 6, 2) + " sec");
      break;
    case SedAdaptTotal::kSpatialLength:
      l.push_back("    Adaptation length file:     " + rtrim(s.alen_file));
      l.push_back("    Adaptation length path:     " + rtrim(s.alen_path));
      break;
    case SedAdaptTotal::kConstantErosDepoLength:
      // These lines come ready-made from sed_card_summary, looked up by card name, so the string
      // has to match the card exactly.
      l.push_back(sed_card_summary("ADAPTATION_EROS_LENGTH_TOTAL"));
      l.push_back(sed_card_summary("ADAPTATION_DEPO_LENGTH_TOTAL"));
      break;
    default:
      break;
  }
  // Only the maximum and the weighted average combine a bed length with a suspended one. For other
  // methods adapt_bed and adapt_susp are left out of the summary, since the total does not come
  // from them.
  if (s.adapt_tot != SedAdaptTotal::kMaxBedSuspLength && s.adapt_tot != SedAdaptTotal::kWghtAvgBedSuspLength) return;
  l.emplace_back("  Bed-load Adaptation Coefficient");
  l.push_back("    Method:                     " + name_of(kSedAdaptBedNames, s.adapt_bed));
  if (s.adapt_bed == SedAdaptBed::kConstantLength)
    l.push_back("    Adaptation length:         " + fmt_f(s.alen_bed, 6, 2) + " m");
  if (s.adapt_bed == SedAdaptBed::kConstantTime)
    l.push_back(sed_card_summary("ADAPTATION_TIME_BED"));
  if (s.adapt_bed == SedAdaptBed::kDepthDependant)
    l.push_back("    Depth dependant factor:    " + fmt_f(s.adepth_bed, 6, 2));
  l.emplace_back("  Suspended-load Adaptation Coefficient ");
  l.push_back("    Method:                     " + name_of(kSedAdaptSuspNames, s.adapt_susp));
  if (s.adapt_susp == SedAdaptSusp::kConstantLength)
    l.push_back(sed_card_summary("ADAPTATION_LENGTH_SUSPENDED"));
  if (s.adapt_susp == SedAdaptSusp::kConstantTime)
    l.push_back(sed_card_summary("ADAPTATION_TIME_SUSPENDED"));
  if (s.adapt_susp == SedAdaptSusp::kConstantAlpha)
    l.push_back(sed_card_summary("ADAPTATION_COEFFICIENT_SUSPENDED"));
}

// Lists the optional processes. Parameters appear only under the option that uses them, so a
// switched-off process does not show values that have no effect.
void options(Lines& l, const S& s) {
  if (s.hardbottom) {
    l.emplace_back("  Hardbottom:                   ON");
    l.push_back("    Hardbottom file:           " + rtrim(s.hard_file));
    // The path line is dropped when the path is blank, whereas the file line is printed whenever
    // the hard bottom is on.
    if (!trim(s.hard_path).empty()) l.push_back("    Hardbottom path:           " + rtrim(s.hard_path));
  } else {
    l.emplace_back("  Hardbottom:                   OFF");
  }
  l.push_back(sed_card_summary("USE_AVALANCHING"));
  if (s.aval_on) {
    // repose_angle holds the tangent of the angle, not the angle. The arctangent gives radians and
    // the division turns them into degrees: a tangent of 1 gives 0.7854 / 0.01745329 = 45.00.
    l.push_back("    Repose angle:               " + fmt_f(std::atan(s.repose_angle) / 0.01745329f, 6, 2) + " deg");
    l.push_back(sed_card_summary("AVALANCHE_RELAX"));
    l.push_back(sed_card_summary("AVALANCHE_MAXIMUM_ITERATIONS"));
  }
  l.emplace_back("  Scaling factors ");
  l.push_back(sed_card_summary("SUSP_LOAD_SCALE_FACTOR"));
  l.push_back(sed_card_summary("BED_LOAD_SCALE_FACTOR"));
  l.push_back("    Morphologic:              " + fmt_f(s.morfac, 6, 2));
  l.emplace_back("  Bed slope effects");
  l.push_back("    Diffusion coefficient:    " + fmt_f(s.bedslope_coef, 6, 2));
  l.push_back("    Transport Correction:       " + name_of(kSedBedslopeNames, s.bedslope_form));
  if (s.bedslope_form == SedBedSlope::kBailard) {
    l.push_back(sed_card_summary("BEDSLOPE_BEDLOAD_COEFFICIENT"));
    l.push_back(sed_card_summary("BEDSLOPE_SUSPENDED_COEFFICIENT"));
  }
  // Hiding and exposure matter when grain sizes differ, either between classes or from cell to
  // cell through a D50 dataset. A single uniform size skips the block.
  if (s.d50_ds || !s.single) {
    l.emplace_back("  Hiding and Exposure");
    l.push_back("    Formulation                 " + name_of(kSedHidexpNames, s.hidexp));
    if (s.hidexp == SedHiding::kParker) l.push_back(sed_card_summary("HIDING_EXPOSURE_COEFFICIENT"));
  }
  if (s.model != SedModel::kExner) {
    // A constant mixing coefficient and the Schmidt number are alternatives, so just the one in
    // use is shown.
    l.push_back(sed_card_summary(s.mix_const ? "SEDIMENT_CONSTANT_MIX_COEFF" : "SCHMIDT_NUMBER"));
  }
  l.push_back(sed_card_summary("SEDIMENT_INFLOW_LOADING_FACTOR"));
  if (s.model != SedModel::kExner) {
    // A constant factor is printed as a number. Otherwise the factor follows from the
    // concentration profile, and any form other than exponential is reported as ROUSE, so a new
    // profile needs its own branch here.
    if (s.profile == SedProfile::kConstant) {
      l.push_back("  Constant Total Load Correction Factor: " + fmt_f(s.totcorr, 6, 2));
    } else {
      l.emplace_back(s.profile == SedProfile::kExponential ? "  Concentration profile:        EXPONENTIAL"
                                                           : "  Concentration profile:        ROUSE");
      l.emplace_back("   Note: Used for Total Load Correction Factor");
    }
  }
}

// The class rows of a layer table: limits and diameter [mm], then the given columns.
std::string class_row(int k) {
  // Class k lies between diamlim(k) and diamlim(k + 1), so diamlim needs one entry more than there
  // are classes. The row is left open for the caller to append its fraction columns.
  const SedVars::Work& w = sed.work;
  return "   " + fmt_i(k, 5) + "  " + fmt_f(w.diamlim(k) * 1000.0f, 8, 3) + "  " + fmt_f(w.diamlim(k + 1) * 1000.0f, 8, 3) +
         "  " + fmt_f(w.diam(k) * 1000.0f, 8, 3) + "    ";
}

// Describes layers j to m, which share the input record of layer j. The statistics arrays are
// indexed by class and layer, and column j alone is read, so the table under a heading such as 1 -
// 3 shows the fractions of layer 1.
void layer_block(Lines& l, const S& s, int j, int m, const Array2<real>& pmin, const Array2<real>& pmax,
                 const Array2<real>& pmean) {
  const SedLayerRec& r = s.layer(j);
  if (m == j) l.push_back("   Bed Layer: " + fmt_i(j, 2));
  else l.push_back("   Bed Layers: " + fmt_i(j, 2) + " - " + fmt_i(m, 2));
  l.push_back("    Layer Thickness Method:     " + name_of(kSedThickNames, r.thick_mode));
  if (r.thick_mode == SedThickInput::kLayerDataset) {
    l.push_back("    Layer Thickness Dataset File:   " + rtrim(r.thick_file));
    l.push_back("    Layer Thickness Dataset Path:   " + rtrim(r.thick_path));
  } else {
    l.push_back("    Layer Thickness:          " + fmt_f(r.thick, 6, 2) + " m");
  }
  l.push_back("    Composition Method:         " + name_of(kSedCompNames, r.comp_mode));
  // Appends the file and path lines of one percentile dataset of this layer; it writes straight
  // into l, so the order of the calls is the order of the output.
  auto file_path = [&](int p) {
    const std::string d = "    D" + std::to_string(p) + " Dataset ";
    l.push_back(d + "File:           " + rtrim(pct_of(r, p).file));
    l.push_back(d + "Path:           " + rtrim(pct_of(r, p).path));
  };
  switch (r.comp_mode) {
    case SedCompInput::kD50Sigma:
      file_path(50);
      l.push_back("    Geometric standard deviation:" + fmt_f(r.sigma, 6, 3) + " mm");
      break;
    case SedCompInput::kD16D50D84:
      for (int p : {16, 50, 84}) file_path(p);
      break;
    case SedCompInput::kD35D50D90:
      for (int p : {35, 50, 90}) file_path(p);
      break;
    case SedCompInput::kPercentiles:
      // Here q is the slot itself, counted from 1, and indexes both the datasets and the table of
      // percentages. Slots without a dataset are skipped, so the listing may have gaps.
      for (int q = 1; q <= kSedNumPct; ++q) {
        const SedPctDataset& d = r.pct[static_cast<std::size_t>(q - 1)];
        if (!d.given) continue;
        const std::string h = "    D" + fmt_i(kSedPercentiles[static_cast<std::size_t>(q - 1)], 2) + " Dataset";
        l.push_back(h + " File:            " + rtrim(d.file));
        l.push_back(h + " Path:            " + rtrim(d.path));
      }
      break;
    default:
      break;
  }
  // With these methods the fractions come from datasets and can differ from cell to cell, so a
  // range and a mean are shown. Fractions entered per class form one set for the layer and need a
  // single column.
  if (r.comp_mode == SedCompInput::kD50Sigma || r.comp_mode == SedCompInput::kD16D50D84 ||
      r.comp_mode == SedCompInput::kD35D50D90 || r.comp_mode == SedCompInput::kPercentiles) {
    l.emplace_back("    Layer grain size distribution summary (all cells)");
    l.emplace_back("            Lower     Upper  Characteristic   Minimum    Maximum     Mean");
    l.emplace_back("    Class  bound,mm  bound,mm  diameter,mm   fraction,% fraction,% fraction,%");
    for (int k = 1; k <= s.nsed; ++k)
      l.push_back(class_row(k) + "   " + fmt_f(pmin(k, j), 8, 2) + "   " + fmt_f(pmax(k, j), 8, 2) + "   " +
                  fmt_f(pmean(k, j), 8, 2));
  } else if (r.comp_mode == SedCompInput::kSizeClassFractions) {
    l.emplace_back("            Lower     Upper  Characteristic  Size Class");
    l.emplace_back("    Class  bound,mm  bound,mm  diameter,mm   Fraction,% ");
    // Dividing by the sum makes the column add up to 100 whether the input was in fractions,
    // percent or plain weights: 2, 1 and 1 print as 50, 25 and 25.
    real sum = 0.0f;
    for (int k = 1; k <= s.nsed; ++k) sum += r.frac(k);
    for (int k = 1; k <= s.nsed; ++k) l.push_back(class_row(k) + "   " + fmt_f(r.frac(k) / sum * 100.0f, 8, 2));
  }
}

// Gathers the fraction statistics of all layers first, then prints the mixing layer, the thickness
// limits and one block per group of layers with common input.
void bed_layers(Lines& l, const S& s) {
  // Minimum, maximum and mean fraction [%] of every class in every layer over the active cells.
  Array2<real> pmin(s.nsed, s.nlay), pmax(s.nsed, s.nlay), pmean(s.nsed, s.nlay);
  // The starting values lie far outside 0 to 100 %, so the first cell replaces both of them.
  pmin.fill(1e6f);
  pmax.fill(-1e6f);
  const Array3<real>& pbk = sed.state.pbk;
  for (int j = 1; j <= s.nlay; ++j)
    for (int k = 1; k <= s.nsed; ++k) {
      // The mean is a plain average in which each cell counts the same, whatever its area.
      real sum = 0.0f;
      for (int i = 1; i <= grid.ncells; ++i) {
        const real p = 100.0f * pbk(i, k, j);
        pmin(k, j) = std::min(pmin(k, j), p);
        pmax(k, j) = std::max(pmax(k, j), p);
        sum += p;
      }
      // Without cells the mean is set to 0 to avoid dividing by zero.
      pmean(k, j) = grid.ncells > 0 ? sum / static_cast<real>(grid.ncells) : 0.0f;
    }
  l.emplace_back("  Mixing Layer");
  if (s.mixlay_const) {
    l.emplace_back("    Formulation:                CONSTANT");
    l.push_back(sed_card_summary("MIXING_LAYER_CONSTANT_THICKNESS"));
  } else {
    l.emplace_back("    Formulation:                AUTOMATIC");
  }
  l.push_back(sed_card_summary("BED_LAYERS_MIN_THICKNESS"));
  l.push_back(sed_card_summary("BED_LAYERS_MAX_THICKNESS"));
  l.push_back("  Number of Bed Layers:         " + fmt_i(s.nlay, 2));
  for (int j = 1; j <= s.nlay; ++j) {
    // A layer without composition input of its own is covered by the block of the nearest layer
    // above it in the numbering that has one, so it starts no block here.
    if (s.layer(j).comp_mode == SedCompInput::kNone) continue;
    // m moves on to the next layer with its own input, or to nlay + 1. With input for layers 1 and
    // 4 of 4, the blocks are 1 - 3 and 4. The bound is tested first, so layer(m) is not called
    // beyond the last layer.
    int m = j + 1;
    while (m <= s.nlay && s.layer(m).comp_mode == SedCompInput::kNone) ++m;
    layer_block(l, s, j, m - 1, pmin, pmax, pmean);
  }
}

// Reports the numerical choices, several of which belong to the run, the flow, the derivative or
// the solver settings and not to the sediment settings.
void numerics(Lines& l, const S& s) {
  l.push_back(sed_card_summary("GLOBAL_SEDIMENT_BUDGET"));
  l.push_back(sed_card_summary("EROSION_DRY_CELLS"));
  if (s.dryero_on) l.push_back("    Erosion transfer:         " + fmt_f(s.dryero_frac, 6, 2));
  l.emplace_back("  Numerical Methods");
  l.push_back("    Matrix Solver:              " + name_of(solv.names, solv.type));
  if (run.flow_tlev == 1) {
    l.emplace_back("    Temporal Scheme:            TWO-LEVEL");
  } else {
    l.emplace_back("    Temporal Scheme:            THREE-LEVEL");
    l.push_back("    Implicit Weighting Factor:  " + fmt_f(flow.settings.theta, 6, 2));
  }
  const int conv = flow.settings.conv_scheme;
  // The scheme is a plain integer, so it is checked against the table size; an unknown number
  // leaves the name blank, as name_of does.
  l.push_back("    Advection Scheme:           " +
              (conv >= 0 && conv < kNumAdvectionSchemes ? rtrim(std::string(flow_advection_names[conv])) : std::string()));
  l.push_back("    Spatial Derivative Scheme:  " + std::string(der_scheme_name(der.scheme)));
  l.push_back(sed_card_summary("SEDIMENT_MAX_ITERATIONS"));
  // The bed iterations are listed for several grain classes only.
  if (!s.single) l.push_back("    Maximum bed iterations:    " + fmt_i(s.maxit_bed, 3));
}

}  // namespace

// Collects the whole block in a list and hands it to diag_write_block in one call. It only reads
// the shared model state, so it has to run after the settings, the grain properties and, for
// several classes, the bed fractions have been filled in.
void sed_print() {
  const S& s = sed.settings;
  Lines l;
  l.emplace_back();
  // With sediment transport off, the block ends after the line that says so, since the remaining
  // settings have no effect.
  if (!s.on) {
    l.push_back(sed_card_summary("CALC_SEDIMENT_TRANSPORT"));
    diag_write_block(l);
    return;
  }
  l.push_back(sed_card_summary("CALC_SEDIMENT_TRANSPORT"));
  l.push_back("  Transport Model:              " + name_of(kSedModelNames, s.model));
  if (s.model == SedModel::kNet) l.push_back(sed_card_summary("CONCENTRATION_CAPACITY_MAX"));
  l.push_back("  Transport Capacity Formula:   " + name_of(kSedCapformNames, s.capform));
  l.emplace_back("  Timing");
  l.push_back("    Transport Time Step:       " + fmt_f(run.dtime, 8, 2) + " sec");
  l.push_back("    Morphologic Time Step:     " + fmt_f(run.dtime, 8, 2) + " sec");
  l.push_back(sed_card_summary("MORPH_START_TIME"));
  // The start time of composition changes is meaningless with one class, whose fraction cannot
  // change.
  if (s.nsed > 1) l.push_back(sed_card_summary("BED_COMPOSITION_START_TIME"));
  l.emplace_back("  Sediment Properties");
  l.push_back(sed_card_summary("SEDIMENT_DENSITY"));
  l.push_back("    Porosity:                 " + fmt_f(s.poros, 6, 2) + " ");
  if (s.single) grain_single(l, s);
  else grain_table(l, s);
  adaptation(l, s);
  options(l, s);
  // A single size has no layer composition to report, just a possible D50 dataset, which is kept
  // in the record of layer 1. Several classes get the full layer listing.
  if (s.single) {
    if (s.d50_ds) {
      l.emplace_back("  Variable D50:                 ON");
      l.push_back("    D50 Dataset File:           " + rtrim(pct_of(s.layer(1), 50).file));
      l.push_back("    D50 Dataset Path:           " + rtrim(pct_of(s.layer(1), 50).path));
    } else {
      l.emplace_back("  Variable D50:                 OFF");
    }
  } else {
    bed_layers(l, s);
  }
  numerics(l, s);
  diag_write_block(l);
}

}  // namespace tav
