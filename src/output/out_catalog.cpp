// The datasets of the sediment, wave, meteorology, bed-composition and friction groups, the
// quasi-3D rows of the velocity group, the percent volume error and the limiter spacing ratios.
// Computed fields go through the three scratch arrays of the output module, so a write allocates
// nothing beyond the dataset writers' own buffers.
#include <string>

#include <fmt/format.h>

#include "common/diag.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_residual.hpp"
#include "flow/friction.hpp"
#include "flow/friction_formulas.hpp"
#include "flow/wave_fields.hpp"
#include "met/met_vars.hpp"
#include "numerics/der_vars.hpp"
#include "output/out_group_writer.hpp"
#include "output/out_q3d_link.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

// Fills output groups with result fields: a function here takes the group writer, tests the output
// switches, and hands over named fields with a unit and a mark, kOutWet or kOutAll. Fields already
// held as whole-grid arrays go to the writer directly; derived, scaled or sliced ones are first
// built in the scratch arrays out.work.s1 to s3. Those arrays are shared by the functions, so a
// scratch result has to be written before the next fill overwrites it. The quasi-3D rows read
// their data through the link object defined here, and its switch decides whether they are
// written.
OutQ3dLink out_q3d;

namespace {

// Class numbers in dataset names: two digits with a leading zero ("Concentration_01").
std::string class_tag(int k) { return fmt::format("{:02d}", k); }

// Column k of a per-cell, per-class array into a (active cells).
void column(const Array2<real>& src, int k, Array1<real>& a) {
  // Indices start at 1, and only cells 1 to ncells are set. Entries beyond that keep what the
  // previous user of the scratch array left, so they must not be read as part of this column.
  for (int i = 1; i <= grid.ncells; ++i) a(i) = src(i, k);
}

}  // namespace

void out_write_vol_err(const OutGroupWriter& w) {
  if (!out.settings.volres_on) return;
  Array1<real>& r = out.work.s1;
  // The residual lands in the scratch array and is turned into a percentage in place, cell by
  // cell, so no second array is needed.
  flow_volume_residual(r);  // with the net rain the step applied
  // Percent of the cell's water volume; a cell without water has no volume to err on.
  const Array1<real>& h = flow.state.h;
  for (int i = 1; i <= grid.ncells; ++i) {
    const real vol = h(i) * grid.areap(i);
    // A depth of 2 m over 50 m^2 gives a volume of 100, so a residual of 0.5 becomes 0.5 percent.
    // The test on vol also keeps a dry cell from dividing by zero.
    r(i) = vol > 0.0f ? 100.0f * r(i) / vol : 0.0f;
  }
  w.scalar("Vol_Per_Err", r, "", kOutWet);
}

void out_write_limiter_ratios(const OutGroupWriter& w) {
  // The spacing ratios do not change in a run: written once, at the start time.
  const FlowVars::Settings& s = flow.settings;
  // The ratios are written for the second-order explicit scheme alone.
  if (s.solution_scheme != kSchemeExplicit || s.explicit_order != 2) return;
  // The time test lets the write through only while the model clock is practically at zero; a run
  // whose clock starts later writes no ratios.
  if (der.limiter <= 0 || !(run.timehrs < 1e-9f) || grid.ncellsimple <= 0) return;
  // This one test covers both arrays: rgy is written on the strength of rgx being allocated, so
  // the two must be allocated together.
  if (!der.rgx.allocated()) return;
  w.scalar("rgx", der.rgx, "", kOutWet);
  w.scalar("rgy", der.rgy, "", kOutWet);
}

void out_write_vel_q3d(const OutGroupWriter& w) {
  const OutQ3dLink& q = out_q3d;
  if (!q.on) return;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  Array1<real>& c = out.work.s3;
  // The link holds views, while the fields written here are Array1, so each term passes through a
  // scratch array.
  auto copy = [&](View1<const real> src, Array1<real>& dst) {
    for (int i = 1; i <= grid.ncells; ++i) dst(i) = src(i);
  };
  const std::pair<const char*, View1<const real>> terms[] = {
      {"f3dxx", q.f3dxx}, {"f3dxy", q.f3dxy}, {"f3dyy", q.f3dyy}, {"f3du", q.f3du}, {"f3dv", q.f3dv}};
  // All five terms reuse the same scratch array, which is why each is written before the next is
  // copied.
  for (const auto& [name, v] : terms) {
    copy(v, a);
    w.scalar(name, a, "m", kOutWet);
  }
  if (q.layers_on && q.nlay > 0) {
    // An optional callback, skipped when unset. It is called once, ahead of the loop that reads
    // ulay and vlay, so anything it updates there is in place for every layer.
    if (q.layer_velocity) q.layer_velocity();
    for (int n = 1; n <= q.nlay; ++n) {
      for (int i = 1; i <= grid.ncells; ++i) {
        // The layer is the first index and the cell the second, the reverse of the sediment arrays
        // in this file.
        a(i) = q.ulay(n, i);
        b(i) = q.vlay(n, i);
      }
      // Layer numbers carry no leading zero: layer 3 gives "Current_Velocity_Lay3" and
      // "Current_Velocity_Lay3_mag".
      const std::string name = "Current_Velocity_Lay" + std::to_string(n);
      w.vector(name, a, b, "m/s", kOutWet);
      // The components must stay intact in a and b until here, so the magnitude needs the third
      // scratch array.
      out_magnitude(a, b, c);
      w.scalar(name + "_mag", c, "m/s", kOutWet);
    }
  }
  // These two terms depend on their own switch and are written even when the layer output is off.
  if (q.wave_cur_dev) {
    copy(q.udsx, a);
    w.scalar("udsx", a, "m", kOutWet);
    copy(q.udsy, a);
    w.scalar("udsy", a, "m", kOutWet);
  }
}

void out_write_sed(const OutGroupWriter& w) {
  const OutVars::Settings& s = out.settings;
  SedVars& sd = sed;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  Array1<real>& c = out.work.s3;
  // With the Exner model neither the total nor the per-class capacity is written, even when its
  // switch is on.
  const bool capacity = sd.settings.model != SedModel::kExner;
  if (s.conc_on) w.scalar("Concentration", sd.work.ctot, "kg/m^3", kOutWet);
  if (s.capac_on && capacity) w.scalar("Capacity", sd.work.cstot, "kg/m^3", kOutWet);
  if (s.concfrac_on) {
    // Datasets alternate by class: with two classes the order is Concentration_01, Capacity_01,
    // Concentration_02, Capacity_02.
    for (int k = 1; k <= sd.settings.nsed; ++k) {
      column(sd.state.ctk, k, a);
      w.scalar("Concentration_" + class_tag(k), a, "kg/m^3", kOutWet);
      if (capacity) {
        column(sd.work.ctkstar, k, a);
        w.scalar("Capacity_" + class_tag(k), a, "kg/m^3", kOutWet);
      }
    }
  }
  w.vector("Total_Sediment_Transport", sd.work.qtx, sd.work.qty, "kg/m/s", kOutWet);
  if (s.fracsusp_on) w.scalar("Fraction_Suspended", sd.work.fsus, "none", kOutWet);
  if (diag.debug_mode) w.scalar("Conc_Res", sd.work.cres, "-", kOutWet);
  if (s.adaptcoef_on) w.scalar("alphat", sd.work.alphat, "", kOutWet);
  if (s.adaptlen_susp_on) w.scalar("vLsus", sd.work.vlsus, "m", kOutWet);
  if (s.adaptlen_tot_on) w.scalar("vLtot", sd.work.vltot, "m", kOutWet);
  if (s.sedcor_tot_on) {
    // Only class 1 is written, under a name without a class number; the same holds for Beta_s and
    // u_b below.
    column(sd.work.btk, 1, a);
    w.scalar("Beta_t", a, "", kOutWet);
  }
  if (s.sedcor_susp_on) {
    column(sd.work.betas, 1, a);
    w.scalar("Beta_s", a, "", kOutWet);
  }
  if (s.bedloadvel_on) {
    column(sd.work.u_b, 1, a);
    w.scalar("u_b", a, "m/s", kOutWet);
  }
  if (sd.settings.wave_on) {
    // Onshore wave-induced transport summed over the classes, along the wave direction.
    const WaveFieldVars::Work& wf = wavefl.work;
    // One pass fills all three scratch arrays, which then hold the scalar and both vector
    // components until the two writes. Class values of 2e-5 and 1e-5 sum to 3e-5; with a wave
    // direction of (0.6, 0.8) the vector is (1.8e-5, 2.4e-5). A negative sum turns the vector
    // against the wave direction.
    for (int i = 1; i <= grid.ncells; ++i) {
      real q = 0.0f;
      for (int k = 1; k <= sd.settings.nsed; ++k) q += sd.work.qwon(i, k);
      a(i) = q;
      b(i) = wf.wunitx(i) * q;
      c(i) = wf.wunity(i) * q;
    }
    w.scalar("Wave_Sed_Trans_Onshore", a, "m^2/s", kOutWet);
    w.vector("Wave_Sed_Trans", b, c, "m^2/s", kOutWet);
  }
}

void out_write_wave(const OutGroupWriter& w) {
  const OutVars::Settings& s = out.settings;
  const WaveFieldVars::Work& wf = wavefl.work;
  const FlowVars::Work& fw = flow.work;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  Array1<real>& c = out.work.s3;
  w.scalar("Wave_Height", wf.whgt, "m", kOutWet);
  w.scalar("Wave_Period", wf.wper, "s", kOutWet);
  for (int i = 1; i <= grid.ncells; ++i) {
    // The unit wave direction is scaled by the height: 2 m along (0.6, 0.8) gives (1.2, 1.6),
    // whose length is the height again.
    a(i) = wf.wunitx(i) * wf.whgt(i);
    b(i) = wf.wunity(i) * wf.whgt(i);
  }
  w.vector("Wave_Height_Vec", a, b, "m", kOutWet);
  if (s.wavediss_on) w.scalar("Wave_Dissipation", wf.wdiss, "none", kOutWet);
  if (s.wavebrkidx_on) w.scalar("Wave_Breaking", wf.wbrkind, "none", kOutWet);
  if (s.waverad_on) {
    w.vector("Wave_Rad_Str", wf.wavestrx, wf.wavestry, "none", kOutWet);
    out_magnitude(wf.wavestrx, wf.wavestry, c);
    w.scalar("Wave_Rad_Str_Mag", c, "none", kOutWet);
  }
  if (s.waveorb_on) w.scalar("Wave_Bot_Orb_Vel", wf.worb, "m/s", kOutWet);
  if (s.wavelen_on) w.scalar("Wave_Length", wf.wlen, "m", kOutWet);
  if (s.wavevel_on) {
    w.vector("Wave_Flux_Velocity", fw.us, fw.vs, "m/s", kOutWet);
    // The magnitude switch has an effect only while the velocity vector itself is switched on.
    if (s.wavevelmag_on) {
      out_magnitude(fw.us, fw.vs, c);
      w.scalar("Wave_Flux_Velocity_Magnitude", c, "m/s", kOutWet);
    }
  }
  if (s.rollenergy_on) {
    // The dataset holds half the stored value: 800 is written as 400.
    for (int i = 1; i <= grid.ncells; ++i) a(i) = 0.5f * wf.rolenergy(i);
    w.scalar("Roller_Energy", a, "", kOutWet);
  }
  if (s.rollstress_on) w.vector("Roller_Stress", wf.roller_stx, wf.roller_sty, "m/s", kOutWet);
  if (s.rolldiss_on) w.scalar("Roller_Dissipation", wf.roller_diss, "", kOutWet);
}

void out_write_met(const OutGroupWriter& w, bool& progress) {
  const OutVars::Settings& s = out.settings;
  const MetVars::Settings& ms = met.settings;
  MetVars::Work& mw = met.work;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  Array1<real>& c = out.work.s3;
  // Station or field wind takes precedence; the curve is consulted only when neither is on. The
  // pressure fields further down do not depend on the wind source.
  if (ms.sta_on || ms.wind_field_on) {
    out_progress_line(progress);
    // Format 7 fields carry the stress only.
    if (ms.wind_field_fmt != MetFieldFormat::kStress) {
      w.vector("Wind_Velocity", mw.wind_u, mw.wind_v, "m/s", kOutAll);
      if (s.windmag_on) {
        out_magnitude(mw.wind_u, mw.wind_v, c);
        w.scalar("Wind_Magnitude", c, "m/s", kOutAll);
      }
    }
    if (s.windstress_on) w.vector("Wind_Stress", mw.wind_tauxc, mw.wind_tauyc, "N/m^2", kOutAll);
    if (s.windstressmag_on) {
      out_magnitude(mw.wind_tauxc, mw.wind_tauyc, c);
      w.scalar("Wind_Stress_Magnitude", c, "N/m^2", kOutAll);
    }
  } else if (ms.wind_curve_on) {
    out_progress_line(progress);
    // The curve's wind is one vector for the whole grid.
    const real mag = std::sqrt(mw.wind_velx * mw.wind_velx + mw.wind_vely * mw.wind_vely);
    // The writer takes per-cell fields, so the single vector is spread over the grid. This branch
    // writes the magnitude whatever windmag_on says, and writes no stress.
    for (int i = 1; i <= grid.ncells; ++i) {
      a(i) = mw.wind_velx;
      b(i) = mw.wind_vely;
      c(i) = mag;
    }
    w.vector("Wind_Velocity", a, b, "m/s", kOutAll);
    w.scalar("Wind_Magnitude", c, "m/s", kOutAll);
  }
  if (s.atmpres_on) w.scalar("Atm_Pressure", mw.patm, "Pa", kOutAll);
  if (s.atmpresgrad_on) {
    w.scalar("Atm_Pressure_GradX", mw.dpatmx, "Pa/m", kOutAll);
    w.scalar("Atm_Pressure_GradY", mw.dpatmy, "Pa/m", kOutAll);
  }
}

void out_write_bedcomp(const OutGroupWriter& w) {
  const OutVars::Settings& s = out.settings;
  SedVars& sd = sed;
  Array1<real>& a = out.work.s1;
  // Grain diameters in millimetres.
  auto in_mm = [&](const Array1<real>& d) {
    // The result stays in a, so each call must be followed by its write: 0.00025 m becomes 0.25
    // mm.
    for (int i = 1; i <= grid.ncells; ++i) a(i) = 1000.0f * d(i);
  };
  in_mm(sd.work.d50);
  w.scalar("D50", a, "mm", kOutAll);
  // The search through the table serves to find the output flag that belongs to 90. The diameter
  // itself is already held in d90, and D90 is written ahead of the other percentiles.
  for (std::size_t e = 0; e < kSedPercentiles.size(); ++e) {
    const int p = kSedPercentiles[e];
    if (p != 90 || !sd.work.pct_out[e]) continue;
    in_mm(sd.work.d90);
    w.scalar("D90", a, "mm", kOutAll);
  }
  for (std::size_t e = 0; e < kSedPercentiles.size(); ++e) {
    const int p = kSedPercentiles[e];
    if (p == 50 || p == 90 || !sd.work.pct_out[e]) continue;
    // Percentiles other than 50 and 90 are computed on demand into the scratch array, in metres,
    // and then scaled in place.
    sed_percentile_diameter(static_cast<real>(p), a);
    for (int i = 1; i <= grid.ncells; ++i) a(i) *= 1000.0f;
    // The number is right-aligned to two characters, padded with a blank rather than a zero: 16
    // gives "D16", while a single digit such as 5 would give "D 5".
    w.scalar(fmt::format("D{:>2}", p), a, "mm", kOutAll);
  }
  if (!s.thick_on && !s.bedfrac_on) return;
  for (int lay = 1; lay <= sd.settings.nlay; ++lay) {
    // The layer number follows the name in brackets, as in "Thickness (1)" or "Fraction_02 (1)".
    const std::string suffix = " (" + std::to_string(lay) + ")";
    if (s.thick_on) {
      column(sd.state.db, lay, a);
      w.scalar("Thickness" + suffix, a, "m", kOutAll);
    }
    if (s.bedfrac_on) {
      for (int k = 1; k <= sd.settings.nsed; ++k) {
        // The array has three indices (cell, class, layer), so column() does not fit. Three
        // classes in two layers give six fraction datasets.
        for (int i = 1; i <= grid.ncells; ++i) a(i) = sd.state.pbk(i, k, lay);
        w.scalar("Fraction_" + class_tag(k) + suffix, a, "none", kOutAll);
      }
    }
  }
}

void out_write_fric(const OutGroupWriter& w) {
  const OutVars::Settings& s = out.settings;
  const FricVars::Work& fr = fric.work;
  Array1<real>& a = out.work.s1;
  if (s.bedshear_on) w.scalar("Bed_Shear_Stress_Mean", fr.taubm, "Pa", kOutWet);
  if (s.normapprough_on) {
    for (int i = 1; i <= grid.ncells; ++i) a(i) = fric_z0h(fr.uelwc(i), flow.work.uv(i), fr.cfrict(i));
    w.scalar("Norm_App_Rough", a, "-", kOutWet);
  }
  if (s.normrough_on) {
    // Roughness length over the depth; dry cells are not written.
    const Array1<real>& h = flow.state.h;
    // A roughness length of 0.001 m in 2 m of water gives 0.0005. The zero for a dry cell avoids
    // dividing by a zero depth.
    for (int i = 1; i <= grid.ncells; ++i) a(i) = h(i) > 0.0f ? fric.state.kstot(i) / h(i) : 0.0f;
    w.scalar("Norm_Rough", a, "-", kOutWet);
  }
  if (s.roughht_on) {
    // Nikuradse roughness height ks = 30 z0.
    for (int i = 1; i <= grid.ncells; ++i) a(i) = 30.0f * fric.state.kstot(i);
    w.scalar("Roughness_Height_Total", a, "-", kOutWet);
  }
  // Each row pairs a switch with a dataset name and a pointer to the array, so building the table
  // copies no field and an unallocated array can be listed and tested later.
  const std::pair<bool, std::pair<const char*, const Array1<real>*>> heights[] = {
      {s.roughripple_on, {"Roughness_Height_Ripple", &fr.ksripple}},
      {s.roughmegaripple_on, {"Roughness_Height_Megaripple", &fr.ksmegar}},
      {s.roughdune_on, {"Roughness_Height_Dune", &fr.ksdune}},
      {s.roughgrain_on, {"Roughness_Height_Grain", &fr.ksgrain}},
      {s.roughtransp_on, {"Roughness_Height_Transport_Current", &fr.kstrans}},
  };
  // Bedform and grain heights exist with the dynamic roughness only.
  for (const auto& [on, row] : heights)
    if (on && row.second->allocated()) w.scalar(row.first, *row.second, "-", kOutWet);
  if (s.manning_on) {
    // The update has to precede the write; fr refers to the live friction arrays, so it sees the
    // refreshed values.
    fric_manning_update();  // the steps may have left it behind the drag coefficient
    w.scalar("Mannings_Coefficient", fr.manning, "-", kOutWet);
  }
}

}  // namespace tav
