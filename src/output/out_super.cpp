#include "output/out_super.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "met/met_vars.hpp"
#include "flow/flow_out_fields.hpp"
#include "output/out_write.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

constexpr int kObjId = 17255;  // ties the datasets to the point set
constexpr double kDegToRad = 0.017453292;

int sup_count() { return diag.debug_mode ? grid.ncellsD : grid.ncells; }

struct Turn {
  double c, s;
  Turn() { out_grid_turn(c, s); }
};

std::FILE* open_or_stop(const std::string& name, const char* mode) {
  std::FILE* fp = std::fopen(name.c_str(), mode);
  if (!fp) diag_print_error("Could not open the super-file output file: ", name);
  return fp;
}

void put(std::FILE* fp, const std::string& s) { std::fwrite(s.data(), 1, s.size(), fp); }

// A value in the 12-character exponent form; a non-number as -999 without decimals.
void value_field(std::string& b, real v) {
  if (std::isnan(v))
    b += "       -999.";
  else
    b += fmt_es(v, 12, 5);
}

// Opens the dataset file of short name sname for one more time step: a new file (model time 0,
// or none yet) gets its header and a DATA line in the super file; an existing one loses its
// closing "ENDDS" so that the new step takes its place. A file this run extends for the first
// time is listed in this run's super file too.
std::string sup_file(const std::string& prefix, const std::string& sname) { return prefix + "_" + sname + ".dat"; }

std::FILE* sup_dataset_open(const std::string& prefix, const std::string& dname, const std::string& sname,
                            bool vector) {
  const std::string file = sup_file(prefix, sname);
  const int n = sup_count();
  std::vector<std::string>& listed = out.work.sup_listed;
  const bool seen = std::find(listed.begin(), listed.end(), sname) != listed.end();
  std::error_code ec;
  const bool create = run.timehrs < 1.0e-6f || !std::filesystem::exists(file, ec);
  if (!seen) {
    listed.push_back(sname);
    std::FILE* sup = open_or_stop(prefix + "_sol.sup", "ab");
    put(sup, "DATA    \"" + file + "\"\n");
    diag_close_output(sup, prefix + "_sol.sup");
  }
  if (create) {
    std::FILE* fp = open_or_stop(file, "wb");
    put(fp, "DATASET\nOBJTYPE \"scat2d\"\n" + std::string(vector ? "BEGVEC" : "BEGSCL") + "\nOBJID " +
                fmt_i(kObjId, 5) + "\nND " + fmt_i(n, 6) + "\nNC " + fmt_i(n, 6) + "\nNAME \"" + dname +
                "\"\nRT_JULIAN " + fmt_f(out.settings.time_ref_julian, 15, 3) + "\nTIMEUNITS hours\n");
    return fp;
  }
  // Step back over the closing line of the previous time step.
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size >= 6) {
    char tail[6] = {};
    if (std::FILE* rd = std::fopen(file.c_str(), "rb")) {
      std::fseek(rd, static_cast<long>(size - 6), SEEK_SET);
      const std::size_t got = std::fread(tail, 1, 6, rd);
      std::fclose(rd);
      if (got == 6 && std::string(tail, 6) == "ENDDS\n") std::filesystem::resize_file(file, size - 6, ec);
    }
  }
  return open_or_stop(file, "ab");
}

std::string ts_line() { return "TS 0 " + fmt_f(run.timehrs, 12, 4) + "\n"; }

}  // namespace

void out_grid_turn(double& c, double& s) {
  // Whole turns are taken off first, so that an angle of 360 degrees leaves coordinates exact.
  const double th = std::fmod(static_cast<double>(grid.settings.angle), 360.0) * kDegToRad;
  c = std::cos(th);
  s = std::sin(th);
}

void out_sup_init(const std::string& prefix) {
  std::FILE* fp = open_or_stop(prefix + "_sol.sup", "wb");
  put(fp, "SUPER\nSCAT2D\t\"" + prefix + ".xy\"\n");
  diag_close_output(fp, prefix + "_sol.sup");
  out.work.sup_listed.clear();
}

void out_sup_xy(const std::string& prefix, const std::string& name) {
  const int n = sup_count();
  const Turn t;
  std::string b = "SCAT2D\nBEGSET\nNAME  \"" + name + "\"\nID " + fmt_i(kObjId, 5) + "\nDELEV 0.0\nIXY " + fmt_i(n, 6) + "\n";
  for (int i = n; i >= 1; --i) {
    const double x = grid.x(i), y = grid.y(i);
    b += fmt_i(i, 8) + " " + fmt_f(x * t.c - y * t.s + grid.settings.x0, 12, 5) + " " +
         fmt_f(x * t.s + y * t.c + grid.settings.y0, 12, 5) + "\n";
  }
  b += "ENDSET\n";
  std::FILE* fp = open_or_stop(prefix + ".xy", "wb");
  put(fp, b);
  diag_close_output(fp, prefix + ".xy");
}

void out_sup_scalar(const std::string& prefix, const std::string& dname, const std::string& sname,
                    const Array1<real>& v) {
  const int n = sup_count();
  std::FILE* fp = sup_dataset_open(prefix, dname, sname, false);
  std::string b = ts_line();
  b.reserve(b.size() + static_cast<std::size_t>(n) * 13 + 8);
  for (int i = 1; i <= n; ++i) {
    value_field(b, v(i));
    b += '\n';
  }
  b += "ENDDS\n";
  put(fp, b);
  diag_close_output(fp, sup_file(prefix, sname));
}

void out_sup_vector(const std::string& prefix, const std::string& dname, const std::string& sname,
                    const Array1<real>& vx, const Array1<real>& vy) {
  const int n = sup_count();
  const Turn t;
  std::FILE* fp = sup_dataset_open(prefix, dname, sname, true);
  std::string b = ts_line();
  b.reserve(b.size() + static_cast<std::size_t>(n) * 26 + 8);
  for (int i = 1; i <= n; ++i) {
    if (std::isnan(vx(i))) {
      b += "       -999.        -999.\n";
      continue;
    }
    value_field(b, static_cast<real>(vx(i) * t.c - vy(i) * t.s));
    b += ' ';
    value_field(b, static_cast<real>(vx(i) * t.s + vy(i) * t.c));
    b += '\n';
  }
  b += "ENDDS\n";
  put(fp, b);
  diag_close_output(fp, sup_file(prefix, sname));
}

void out_super_write(bool& progress) {
  const OutVars::Settings& s = out.settings;
  FlowVars& f = flow;
  const std::string prefix = rtrim(run.flow_path) + rtrim(run.out_label);
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  const real ginv = f.settings.gravinv;
  const bool implicit = f.settings.solution_scheme == kSchemeImplicit;
  auto scalar = [&](const char* d, const char* sn, const Array1<real>& v) { out_sup_scalar(prefix, d, sn, v); };

  if (out_time_due(kOutWse)) {
    out_progress_line(progress);
    for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) f.state.eta(i) = f.state.p(i) * ginv;
    scalar("Water_Elevation", "eta", f.state.eta);
    if (s.presres_on) scalar("Pres_Norm_Res", "rsp", f.work.resp);
    if (s.pres_on) scalar("Pressure", "p", f.state.p);
    if (s.depth_on) scalar("Total_Water_Depth", "h", f.state.h);
    if (s.wsegrad_on) {
      for (int i = 1; i <= grid.ncellsD; ++i) {
        a(i) = f.work.dpx(i) * ginv;
        b(i) = f.work.dpy(i) * ginv;
      }
      scalar("detax", "detax", a);
      scalar("detay", "detay", b);
    }
    if (s.presgrad_on) {
      scalar("dpx", "dpx", f.work.dpx);
      scalar("dpy", "dpy", f.work.dpy);
    }
    if (s.prescor_on && implicit) scalar("Pressure_Correction", "pp", f.work.pp);
    if (s.prescorgrad_on && implicit) {
      scalar("dppx", "dppx", f.work.dppx);
      scalar("dppy", "dppy", f.work.dppy);
    }
  }
  if (out_time_due(kOutVel)) {
    out_progress_line(progress);
    const bool mass_flux = f.settings.wave_mass_flux && f.work.us.allocated();
    if (mass_flux) {
      for (int i = 1; i <= grid.ncellsD; ++i) {
        a(i) = f.state.u(i) - f.work.us(i);
        b(i) = f.state.v(i) - f.work.vs(i);
      }
      out_sup_vector(prefix, "Current_Velocity", "vel", a, b);
      if (s.totvel_on) out_sup_vector(prefix, "Total_Velocity", "totvel", f.state.u, f.state.v);
    } else {
      out_sup_vector(prefix, "Current_Velocity", "vel", f.state.u, f.state.v);
    }
    if (s.velgrad_on || s.velcurv_on || s.streamcurv_on) out_current_gradients();
    if (s.velgrad_on) {
      scalar("dux", "dux", out.work.dux);
      scalar("duy", "duy", out.work.duy);
      scalar("dvx", "dvx", out.work.dvx);
      scalar("dvy", "dvy", out.work.dvy);
    }
    if (s.velcurv_on) {
      out_velocity_curvature(false, a, b);
      scalar("d2udx2", "d2udx2", a);
      scalar("d2udy2", "d2udy2", b);
      out_velocity_curvature(true, a, b);
      scalar("d2vdx2", "d2vdx2", a);
      scalar("d2vdy2", "d2vdy2", b);
    }
    if (s.streamcurv_on) {
      out_streamline_curvature(a);
      scalar("curv", "curv", a);
    }
    if (s.velres_on) {
      scalar("Vx_Norm_Res", "rsu", f.work.resu);
      scalar("Vy_Norm_Res", "rsv", f.work.resv);
    }
  }
  if (out_time_due(kOutEddy)) {
    out_progress_line(progress);
    scalar("Eddy_Viscosity", "vis", f.work.vis);
  }
  if (out_time_due(kOutSed) && sed.settings.on) {
    out_progress_line(progress);
    if (s.conc_on) scalar("Concentration", "Ct", sed.work.ctot);
    if (s.capac_on && sed.work.cstot.allocated()) scalar("Capacity", "Ctstar", sed.work.cstot);
    out_sup_vector(prefix, "Total_Sediment_Transport", "Qt", sed.work.qtx, sed.work.qty);
    if (s.fracsusp_on && sed.work.fsus.allocated()) scalar("Fraction_Suspended", "rs", sed.work.fsus);
  }
  if (out_time_due(kOutMorph)) {
    out_progress_line(progress);
    const Array1<real>& zb = grid.state.zb;
    for (int i = 1; i <= grid.ncellsD; ++i) a(i) = -zb(i);
    scalar("Depth", "dep", a);
    if (s.morph_on && grid.state.zb0.allocated()) {
      for (int i = 1; i <= grid.ncellsD; ++i) a(i) = zb(i) - grid.state.zb0(i);
      scalar("Morphology_Change", "dzb", a);
    }
  }
  if (out_time_due(kOutSalt)) scalar("Salinity", "sal", sal.state.sal);
  if (out_time_due(kOutWave)) {
    out_progress_line(progress);
    const WaveFieldVars::Work& wf = wavefl.work;
    scalar("Wave_Height", "Hs", wf.whgt);
    scalar("Wave_Period", "Tp", wf.wper);
    for (int i = 1; i <= grid.ncellsD; ++i) {
      a(i) = wf.whgt(i) * wf.wunitx(i);
      b(i) = wf.whgt(i) * wf.wunity(i);
    }
    out_sup_vector(prefix, "Wave_Vector", "wav", a, b);
    if (s.wavediss_on) scalar("Wave_Dissipation", "wdiss", wf.wdiss);
    if (s.wavebrkidx_on) scalar("Wave_Breaking", "wbrkind", wf.wbrkind);
    if (s.waverad_on) out_sup_vector(prefix, "Wave_Stress", "rad", wf.wavestrx, wf.wavestry);
    if (s.waveorb_on) scalar("Wave_Bot_Orb_Vel", "wOrb", wf.worb);
    if (s.wavelen_on) scalar("Wave_Length", "wLen", wf.wlen);
    if (s.wavevel_on) out_sup_vector(prefix, "Wave_Flux_Velocity", "wvel", f.work.us, f.work.vs);
    if (s.rollenergy_on) {
      for (int i = 1; i <= grid.ncellsD; ++i) a(i) = 0.5f * wf.rolenergy(i);
      scalar("Roller_Energy", "rolenergy", a);
    }
    if (s.rollstress_on) out_sup_vector(prefix, "Roller_Stress", "rolstress", wf.roller_stx, wf.roller_sty);
    if (s.rolldiss_on) scalar("Roller_Dissipation", "roldiss", wf.roller_diss);
  }
  // With one wind curve for the whole grid the group has no field to write.
  if (out_time_due(kOutMet) && met_wind_on()) {
    out_progress_line(progress);
    const MetVars::Settings& ms = met.settings;
    const MetVars::Work& mw = met.work;
    if (ms.sta_on || ms.wind_field_on) {
      // Format 7 fields carry the stress only.
      if (ms.wind_field_fmt != MetFieldFormat::kStress)
        out_sup_vector(prefix, "Wind_Velocity", "wind", mw.wind_u, mw.wind_v);
      if (s.windstress_on) out_sup_vector(prefix, "Wind_Stress", "wndstr", mw.wind_tauxc, mw.wind_tauyc);
    }
  }
}

}  // namespace tav
