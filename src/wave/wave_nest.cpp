#include "wave/wave_nest.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "base/array.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "common/listread.hpp"
#include "wave/wave_incident.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_orient.hpp"
#include "wave/wave_spec.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// Mean direction atan2(sum E sin, sum E cos) [rad] and total energy sum E of a spectrum over the
// working bins.
struct Moments {
  real theta = 0, energy = 0;
};
Moments moments(int nfreq, int bin1, int ndir, View1<const real> sind, View1<const real> cosd, View2<const real> e) {
  real ss = 0, sc = 0, sum = 0;
  for (int d = bin1; d <= ndir; ++d)
    for (int i = 1; i <= nfreq; ++i) {
      ss += e(i, d) * sind(d);
      sc += e(i, d) * cosd(d);
      sum += e(i, d);
    }
  return {std::atan2(ss, sc), sum};
}
Moments moments(View2<const real> e) {
  const WaveSpecVars::State& sp = wave_spc.state;
  return moments(sp.wave_nfreq, sp.wave_bin1, sp.wave_ndir, sp.wave_sind, sp.wave_cosd, e);
}

// spc = (spc + add) over the working bins, then with `scale` times.
void spec_add(int nfreq, int bin1, int ndir, View2<const real> add, View2<real> spc) {
  for (int d = bin1; d <= ndir; ++d)
    for (int i = 1; i <= nfreq; ++i) spc(i, d) += add(i, d);
}
void spec_scale(int nfreq, int bin1, int ndir, real f, View2<real> spc) {
  for (int d = bin1; d <= ndir; ++d)
    for (int i = 1; i <= nfreq; ++i) spc(i, d) *= f;
}

// "spectrum k of record n": where a spectrum stands in the file, for messages.
std::string spectrum_label(int k) {
  std::string label = "spectrum " + std::to_string(k);
  if (wave.state.wave_view_pass == 2) return label + " of the record of the second spectrum file";
  return label + " of record " + std::to_string(wave_spc.work.wave_spec_recno);
}

// Reads the stamp line of spectrum k >= 2 of a record whose first spectrum has been read: a
// file that ends there cuts the record short, which stops the run naming the file and its last
// line (a record's spectra all come from one parent step; a part of them is no boundary).
void read_later_stamp(CardFile& f, int k, WaveStamp& st) {
  if (!wave_read_stamp_line(f, st))
    wave_read_error("the stamp line of " + spectrum_label(k), f, kReadEnd);
}

// Reads past one record of `nspc` spectra; false when the file ends before the record.
bool discard_record(CardFile& f, int nspc, Array2<real>& scratch) {
  for (int k = 1; k <= nspc; ++k) {
    WaveStamp st;
    if (k == 1) {
      if (!wave_read_stamp_line(f, st)) return false;
    } else {
      read_later_stamp(f, k, st);
    }
    wave_read_energies(f, scratch, wave_nest_label(k));
  }
  return true;
}

// True when a non-blank line is left to read (blank lines in front of it are passed).
bool record_follows(CardFile& f) {
  std::string line;
  while (f.read_line(line)) {
    if (line.find_first_not_of(" \t") != std::string::npos) {
      f.backspace();
      return true;
    }
  }
  return false;
}

// "nest.dat" ended before record k: go back to its start and on to its last complete record,
// k - 1. Once per run only: a parent model's file read to its end a second time ends the run.
bool restart(int k, Array2<real>& scratch) {
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveVars::Work& w = wave.work;
  WaveSpecVars::Work& spw = wave_spc.work;
  if (!s.wave_nest_dat || spw.wave_nest_restarted) return false;
  spw.wave_nest_restarted = 1;
  wave_say("");
  wave_say(wave_free({" *** Reset Input Spectrum to No.", k - 1}));
  wave_say("");
  CardFile& f = w.spec_file;
  const std::string name = f.name();
  if (!f.open(name)) diag_print_error("Could not open file again: " + name);
  {
    int nf = 0, nd = 0, ns = 0;
    real az = 0;
    ListReader r(f);
    r(nf)(nd)(ns)(az);
    if (!r.ok()) wave_read_error("the spectrum file header", f, r.status());
  }
  {
    ListReader r(f);
    for (int i = 1; i <= sp.wave_nfreq_in && r.ok(); ++i) r.skip();
    if (!r.ok()) wave_read_error("the frequency list", f, r.status());
  }
  spw.wave_spec_recno = 0;
  for (int m = 1; m <= k - 2; ++m) {
    ++spw.wave_spec_recno;
    if (!discard_record(f, sp.wave_nspc_hdr, scratch)) return false;
  }
  ++spw.wave_spec_recno;
  return true;
}

// Turns the merged spectrum from the azimuth of the grid the spectra were computed on to this
// grid's: (n + 1) bins span 180 degrees.
void child_rotation() {
  WaveGridVars::Settings& gset = wave_grid.settings;
  WaveSpecVars::State& sp = wave_spc.state;
  real rot = sp.wave_spc_azimuth - gset.wave_azimuth;  // [deg]
  sp.wave_wind_dir += rot;
  if (rot >= 360.0f) rot -= 360.0f;
  else if (rot <= -360.0f) rot += 360.0f;
  const int n = sp.wave_bins_grouped ? sp.wave_ndir : sp.wave_ndir_in;
  const real bins = static_cast<real>(n + 1) * rot / 180.0f;
  if (std::fabs(bins) < 0.01f) return;
  wave_say("");
  wave_say(wave_free({"Child Grid total rotation bin(s) =", static_cast<int>(std::lround(bins))}));
  wave_say("");
  wave_rotate_bins(bins);
}

}  // namespace

std::string wave_nest_label(int k) { return "the energies of " + spectrum_label(k); }

bool wave_nest_active() {
  const WaveVars::State& s = wave.state;
  if (s.wave_view_pass == 2) return s.wave_spc2_open != 0;
  return wave.settings.sw.nest_spectra;
}

void wave_nest_cycle_file() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveSpecVars::Work& spw = wave_spc.work;
  s.wave_nest_cycle = 0;
  spw.wave_nest_restarted = 0;
  spw.wave_spec_recno = 0;
  const std::string name = "nest1.dat";
  if (file_exists(name)) {
    CardFile c;
    if (!c.open(name)) diag_print_error("Could not open file: " + name);
    int cycle = 0;
    ListReader r(c);
    r(cycle);
    if (!r.ok()) wave_read_error("the nest cycle number (an integer)", c, r.status());
    s.wave_nest_cycle = cycle;
    if (o.sw.steering_cycle && o.iidate == 1) {
      s.wave_nest_cycle = 0;
      wave_say(wave_free({"*** Start Steering No.1 Cycle ***"}));
    }
  }
  if (!s.wave_nest_dat) return;
  const int next = s.wave_nest_cycle + 1;
  {
    std::ofstream out(name, std::ios::trunc);
    out << " " << next << "\n";
    if (!out) diag_print_error("Could not write file: " + name);
  }
  wave_say("");
  for (const std::string& l :
       {wave_free({" *** Please check Cycle Number ***"}), wave_free({"     You are in Cycle", next}),
        wave_free({"     Check Cycle Number is correct not!!"}), wave_free({" *** Modify nest1.dat for correct cycle?"})})
    wave_say(l);
  wave_say("");
}

bool wave_nest_record_start(bool in_cycle) {
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveVars::Work& w = wave.work;
  WaveSpecVars::Work& spw = wave_spc.work;
  CardFile& f = w.spec_file;
  if (!in_cycle) {
    ++spw.wave_spec_recno;
    return true;
  }
  Array2<real> scratch(kWaveMaxFreq, kWaveMaxDir);
  const int n = s.wave_nest_cycle;
  for (int k = 1; k <= n; ++k) {
    ++spw.wave_spec_recno;
    if (!discard_record(f, sp.wave_nspc_hdr, scratch)) return restart(k, scratch);
  }
  if (s.wave_nest_dat && !record_follows(f)) return restart(n + 1, scratch);
  ++spw.wave_spec_recno;
  return true;
}

bool wave_nest_discard_rest() {
  WaveSpecVars::State& sp = wave_spc.state;
  Array2<real> scratch(kWaveMaxFreq, kWaveMaxDir);
  for (int k = 2; k <= sp.wave_nspc_hdr; ++k) {
    WaveStamp st;
    read_later_stamp(wave.work.spec_file, k, st);
    wave_read_energies(wave.work.spec_file, scratch, wave_nest_label(k));
  }
  return true;
}

bool wave_nest_merge() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveVars::Work& w = wave.work;
  WaveSpecVars::Work& spw = wave_spc.work;
  const bool second = s.wave_view_pass == 2;
  CardFile& f = second ? w.spec2_file : w.spec_file;
  const int n = s.wave_nspc;
  // Entry k holds theta_k [rad] in wave_bspc_dir and e_k in wave_bspc_e until the merge.
  spw.wave_bspc_x(1) = sp.wave_spc_x;
  spw.wave_bspc_y(1) = sp.wave_spc_y;
  spw.wave_bspc_hs(1) = sp.wave_spc_hs;
  Moments m = moments(sp.wave_spc_in);
  spw.wave_bspc_dir(1) = m.theta;
  spw.wave_bspc_e(1) = m.energy;

  real ws = sp.wave_wind_speed, fp = sp.wave_fp, swl = sp.wave_swl;
  Array2<real> rec(kWaveMaxFreq, kWaveMaxDir);
  const View1<real> bx = spw.wave_bspc_x, by = spw.wave_bspc_y, bhs = spw.wave_bspc_hs;
  const View1<real> bdir = spw.wave_bspc_dir, be = spw.wave_bspc_e;
  const View2<real> spc = sp.wave_spc_in;
  const int nfreq = sp.wave_nfreq, bin1 = sp.wave_bin1, ndir = sp.wave_ndir;
  const bool grouped = sp.wave_bins_grouped;
  for (int k = 2; k <= n; ++k) {
    WaveStamp st;
    st.x = bx(k);
    st.y = by(k);
    read_later_stamp(f, k, st);
    bx(k) = st.x;
    by(k) = st.y;
    bhs(k) = st.hs;
    // The strongest wind, the lowest peak and the highest water of the record drive the boundary.
    ws = std::max(ws, st.ws);
    fp = second ? st.fp : std::min(fp, st.fp);
    swl = std::max(swl, st.swl);
    rec.fill(0);
    wave_read_energies(f, rec, wave_nest_label(k));
    if (grouped) wave_fast_group(rec, nfreq, ndir);
    spec_add(nfreq, bin1, ndir, rec, spc);
    m = moments(rec);
    bdir(k) = m.theta;
    be(k) = m.energy;
  }
  sp.wave_wind_speed = wave_prop_no_wind(s.wave_prop_cur) ? 0.0f : ws;
  sp.wave_fp = fp;
  sp.wave_swl = swl;

  const real inv = 1.0f / static_cast<real>(n);
  spec_scale(sp.wave_nfreq, sp.wave_bin1, sp.wave_ndir, inv, sp.wave_spc_in);
  const real mean_dir = moments(sp.wave_spc_in).theta;
  const real dtheta = sp.wave_dtheta;
  real mean_e = 0, hs2 = 0;
  for (int k = 1; k <= n; ++k) {
    mean_e += be(k) * inv;
    hs2 += bhs(k) * bhs(k);
  }
  // Spectra without energy give no ratio: the boundary stays uniform.
  const bool some = mean_e > 0.0f;
  for (int k = 1; k <= n; ++k) {
    be(k) = some ? be(k) / mean_e : 1.0f;
    bdir(k) = some ? (bdir(k) - mean_dir) / dtheta : 0.0f;
  }
  // The record height: the root mean square of the heights given with the spectra (0 when none
  // gives one, and the merged spectrum keeps its own).
  if (o.sw.nest_spectra) gr.wave_hb1 = std::sqrt(hs2 * inv);
  wave_nest_rows(n, second);
  if (o.sw.nest_parent) child_rotation();
  return true;
}

void wave_nest_rows(int nspc, bool from_far_end) {
  const WaveGridVars::Settings& gset = wave_grid.settings;
  const WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::Work& spw = wave_spc.work;
  WaveSysVars::Work& sy = wave_sys.work;
  const double sn = gset.wave_sin_az, cs = gset.wave_cos_az;
  const int nj = gr.nj;
  const View1<const real> dyv = gr.wave_dy;
  const View1<real> bx = spw.wave_bspc_x, by = spw.wave_bspc_y, be = spw.wave_bspc_e, bdir = spw.wave_bspc_dir;
  const View1<real> scale = sy.wave_row_scale, dshift = sy.wave_row_dshift;
  double len = 0;  // length of the boundary along J [m]
  for (int j = 1; j <= nj; ++j) len += dyv(j);
  const int p0 = nspc + 1, p1 = nspc + 2;  // grid origin and far end of the boundary
  bx(p0) = gset.wave_x0;
  by(p0) = gset.wave_y0;
  bx(p1) = static_cast<real>(gset.wave_x0 - len * sn);
  by(p1) = static_cast<real>(gset.wave_y0 + len * cs);
  auto d2 = [bx, by](int p, double x, double y) {
    const double dx = bx(p) - x, dy = by(p) - y;
    return dx * dx + dy * dy;
  };
  for (int p : {p0, p1}) {
    int near = 1;
    for (int k = 2; k <= nspc; ++k)
      if (d2(k, bx(p), by(p)) < d2(near, bx(p), by(p))) near = k;
    be(p) = be(near);
    bdir(p) = bdir(near);
  }
  // Rows from the origin along +J, or in pass 2 from the far end back towards the origin.
  const double x0 = from_far_end ? bx(p1) : gset.wave_x0;
  const double y0 = from_far_end ? by(p1) : gset.wave_y0;
  const double ux = from_far_end ? sn : -sn, uy = from_far_end ? -cs : cs;
  double along = 0;
  for (int j = 1; j <= nj; ++j) {
    const int first = from_far_end ? nj : 1;
    const int prev = from_far_end ? nj + 2 - j : j - 1;
    along = j == 1 ? dyv(first) / 2.0 : along + dyv(prev);
    const double x = x0 + along * ux, y = y0 + along * uy;
    int hit = 0;
    double we = 0, wd = 0, wsum = 0;
    for (int p = 1; p <= p1; ++p) {
      const double r2 = d2(p, x, y);
      if (r2 < 25.0) hit = p;  // within 5 map units the row takes that point's values
      if (hit == 0) {
        we += be(p) / r2;
        wd += bdir(p) / r2;
        wsum += 1.0 / r2;
      }
    }
    if (hit > 0) {
      scale(j) = be(hit);
      dshift(j) = bdir(hit);
    } else {
      // Inverse-distance-squared weighting of the spectra and the end points.
      scale(j) = static_cast<real>(we / wsum);
      dshift(j) = static_cast<real>(wd / wsum);
    }
  }
}

}  // namespace tav
