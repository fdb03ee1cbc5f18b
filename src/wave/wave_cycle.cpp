#include "wave/wave_cycle.hpp"

#include <cmath>
#include <utility>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_fields.hpp"
#include "wave/wave_incident.hpp"
#include "wave/wave_march.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_orient.hpp"
#include "wave/wave_out.hpp"
#include "wave/wave_plane.hpp"
#include "wave/wave_roller.hpp"
#include "wave/wave_setup.hpp"
#include "wave/wave_spec.hpp"
#include "wave/wave_steer.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// Sets a plane (sized to the grid of the last pass) to one value.
template <class T>
void set_plane(Array2<T>& a, T v) {
  a.fill(v);
}

void pass_reset(int pass) {
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int rows = std::max(gr.ni, gr.nj);
  wave_size_eta(gr.ni, gr.nj);  // the pass reads its water levels on the input grid
  sp.wave_wfp = 0;
  sp.wave_wspread.fill(0);
  sp.wave_spec1d.fill(0);
  set_plane(wg.wave_celltype, 1);
  set_plane(rs.wave_ibrk, 0);
  for (Array2<real>* a : {&rs.wave_diss, &rs.wave_roller_cel, &rs.wave_sxx, &rs.wave_sxy, &rs.wave_syy, &rs.wave_dsxx_dx,
                          &rs.wave_dsxy_dx, &rs.wave_dsxy_dy, &rs.wave_dsyy_dy, &wg.wave_mud})
    set_plane(*a, 0.0f);
  sp.wave_spc_in.fill(0);
  wg.wave_col_dmin.fill(999.0f);
  grw.wave_mound_keep.fill(0);
  wave_line_fill(rows, 1.0f, sy.wave_row_scale);
  wg.wave_struct_col1 = 10000;
  sp.wave_bin1 = 1;
  sp.wave_bins_grouped = false;
  if (pass == 0) {
    for (Array2<real>* a : {&rs.wave_hs_bwd, &rs.wave_dir_bwd, &rs.wave_pass1_hgt, &rs.wave_pass1_dir}) set_plane(*a, 0.0f);
    for (Array2<real>* a : {&rs.wave_per_bwd, &rs.wave_pass1_per}) set_plane(*a, 1.0f);
  }
  if (pass != 2) {
    for (Array2<real>* a : {&wg.wave_cur_u, &wg.wave_cur_v, &wg.wave_wind_x, &wg.wave_wind_y, &rs.wave_swell_hgt,
                            &rs.wave_sea_hgt, &rs.wave_swell_per, &rs.wave_sea_per, &rs.wave_swell_dir, &rs.wave_sea_dir,
                            &rs.wave_strx, &rs.wave_stry})
      set_plane(*a, 0.0f);
  }
}

void set_working_counts() {
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  s.wave_ngx = gr.ni;
  s.wave_ngy = gr.nj;
  wave_size_working(gr.ni, gr.nj);
  s.wave_mirror_i = s.wave_ngx + 1;
  s.wave_mirror_j = s.wave_ngy + 1;
}

// Depth of each working cell from its input cell [m].
void input_depths(int nx, int ny, const WaveCellMap& m, View2<const real> dep, View2<real> depw) {
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      int ii = 0, jj = 0;
      m.input(i, j, ii, jj);
      depw(i, j) = dep(ii, jj);
    }
}

// A record without waves or wind: 0.01 m, 1 s and no direction everywhere, no march.
void calm_fields() {
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  set_working_counts();
  const int nx = s.wave_ngx, ny = s.wave_ngy;
  wave_plane_fill<real>(nx, ny, 0.01f, rs.wave_hs_fwd);
  for (Array2<real>* a : {&rs.wave_per, &rs.wave_per_bwd}) wave_plane_fill<real>(nx, ny, 1.0f, *a);
  for (Array2<real>* a : {&rs.wave_dir, &rs.wave_hs_bwd, &rs.wave_dir_bwd}) wave_plane_fill<real>(nx, ny, 0.0f, *a);
  // The output step's set-up reads the working depth: the depth of the input cell.
  input_depths(nx, ny, wave_cell_map(), gr.wave_dep_in, wave_wgrid.work.wave_depw);
  for (int i = 1; i <= gr.ni; ++i) {
    wave_say("Column " + std::to_string(i));
    wave_say("Average wave height = " + fmt_f(0.01, 10, 4));
  }
}

// The first frequency bin nearest to f [Hz].
int nearest_bin(int n, real f, View1<const real> freq) {
  int best = 1;
  for (int i = 2; i <= n; ++i)
    if (std::fabs(freq(i) - f) < std::fabs(freq(best) - f)) best = i;
  return best;
}

// The incident spectrum handed to the march: per-row heights, the peak period and wavelength,
// the peak bin and the working counts.
void prepare_march() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  set_working_counts();
  wave_line_fill(s.wave_ngy, sp.wave_hs_in, sy.wave_row_hmod);
  wave_say("");
  if (s.wave_view_pass != 2 || s.wave_spc2_open) {
    wave_say(wave_free({"*** Completion of Reading Spectrum ***"}));
    wave_say("");
  }
  o.wave_hs_factor = 4.0f;
  wave_size_eta(gr.ni, gr.nj);  // from here on the plane holds the set-up of the working grid
  gr.wave_eta.fill(0.0f);

  // Peak: the first bin of the largest frequency spectrum; a record without a peak frequency takes it.
  const int p = wave_frequency_spectrum();
  if (sp.wave_fp <= 0.0f) sp.wave_fp = sp.wave_freq(p);
  sp.wave_tp = 1.0f / sp.wave_fp;
  const real ts = sp.wave_tp / 1.05f;  // significant period from the peak period
  wave_say(wave_free({"TS(=TP/1.05)", ts}));
  wave_say("");
  sp.wave_l0 = 1.56f * ts * ts;  // deep-water wavelength g T^2 / (2 pi) [m]

  sp.wave_fp_bin = nearest_bin(sp.wave_nfreq, sp.wave_fp, sp.wave_freq);
  s.wave_fref_on = o.sw.fref ? 1 : 0;
  s.wave_bref_on = o.sw.bref ? 1 : 0;
  wave_line_fill(s.wave_ngy, sp.wave_hs_in, sy.wave_row_hs);
  wave_line_fill(s.wave_ngy, (sp.wave_hs_in / 4.0f) * (sp.wave_hs_in / 4.0f), sy.wave_row_eprev);
  wave_line_fill(s.wave_ngy, sp.wave_dir_in, sy.wave_row_dir);
}

// Turns a plane of the working grid by 180 degrees in place.
void turn_plane(int nx, int ny, View2<real> a) {
  const long n = static_cast<long>(nx) * ny;
  for (long k = 0; k < n / 2; ++k) {
    const long m = n - 1 - k;
    std::swap(a(static_cast<int>(k % nx) + 1, static_cast<int>(k / nx) + 1),
              a(static_cast<int>(m % nx) + 1, static_cast<int>(m / nx) + 1));
  }
}

}  // namespace

bool wave_cycle() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  s.imod = 0;
  s.itms += 1;
  if (s.wave_nest_dat && s.itms == 2) {
    for (const std::string& l : {std::string(), wave_free({"inside time loop, itms = ", s.itms}), std::string()})
      wave_say(l);
    if (o.sw.steering_cycle) {
      std::string answer;
      console_read_line(answer);
    }
  }
  wave_runup_spectrum_start();  // the run-up slope factors are found anew for each spectrum
  const int first = o.sw.half_planes ? 1 : 0;
  const int last = o.sw.half_planes ? 2 : 0;
  for (int pass = first; pass <= last; ++pass) {
    s.wave_view_pass = pass;
    s.wave_prop_cur = o.sw.prop;
    pass_reset(pass);
    s.wave_float_hit = 0;
    s.wave_nspc = pass == 2 ? sp.wave_nspc2_hdr : sp.wave_nspc_hdr;
    wave_size_record_spectra(s.wave_nspc);
    wave_say("");
    wave_say(wave_free({"inside time loop, itms = ", s.itms}));
    wave_say("");
    if (run.run_mode == kRunCoupled) wave_log(wave_free({"inside time loop, itms = ", s.itms}));

    if (pass != 2) {
      if (run.run_mode == kRunCoupled) wave_steer_level();
      else wave_fields_level();
    }
    switch (wave_read_record(true)) {
      case WaveRecord::kRead:
        break;
      case WaveRecord::kEndAtStamp:
        // A coupled call past the last record runs on without a new spectrum.
        if (run.run_mode == kRunCoupled && !o.sw.nest_spectra) {
          sp.wave_hs_in = 0;
          break;
        }
        return false;
    }
    if (s.imod % 2 == 1) std::swap(gr.ni, gr.nj);
    s.imod = 0;
    if (s.wave_view_pass != 2 || s.wave_spc2_open) {
      if (!wave_incident_bins()) return false;  // the file ended inside a multi-spectrum record
      wave_incident_height();
    }

    if (pass == 2) {
      s.imod = 2;
      wave_say(wave_free({"*** Set Local Upper-Right Corner as Origin"}));
    } else {
      wave_say_log(wave_free({"Original 4*sqrt(E) :", sp.wave_hs_in, "m"}));
      wave_say(wave_free({"isteer,iidate =", o.isteer, o.iidate}));
    }
    if (gr.wave_wind_open >= 1) sp.wave_wind_speed = 1.0f;

    const bool calm = sp.wave_wind_speed < 0.1f && !o.sw.steering_cycle && sp.wave_hs_in < gr.wave_hdry;
    if (calm) {
      calm_fields();
    } else {
      wave_orient_choose();
      wave_working_grid();
      wave_fields_working();
      wave_cells_pass();
      wave_incident_freqs();
      prepare_march();
      wave_fields_oppose();
      wave_inc_spectrum();
      wave_sweep(wave_wgrid.work.wave_first_irr);
      // Roller and wave forcing from the stresses of this view, before the outputs read them.
      if (o.sw.stresses) wave_roller();
    }
    wave_out_ascii();

    if (pass == 1 && o.sw.partition_parts) {
      for (Array2<real>* a : {&rs.wave_swell_hgt, &rs.wave_sea_hgt, &rs.wave_swell_per, &rs.wave_sea_per,
                              &rs.wave_swell_dir, &rs.wave_sea_dir})
        turn_plane(s.wave_ngx, s.wave_ngy, *a);
    }
  }
  if (o.sw.xmdf) wave_out_xmdf();
  return true;
}

}  // namespace tav
