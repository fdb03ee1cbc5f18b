// The field files of the wave model: a block for each spectrum of height, period and direction
// ("wavfld" and the partition files), breaking, wave forcing and set-up, each listing the cells
// of the input grid row by row from the last row, and the output step that runs all stages.
#include <string>
#include <utility>

#include "base/fixfmt.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_out.hpp"
#include "wave/wave_out_parts.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// Stamp of the partition files and of setup.wav in a file-based steering cycle: the cycle number.
bool cycle_stamp() { return wave.settings.sw.steering_cycle && wave_spc.state.wave_spc_index < 10000; }

// Height, period and direction blocks of a partition file.
void partition_block(WaveTextFile& f, const WaveCellLine& m, const Array2<real>& h, const Array2<real>& t,
                     const Array2<real>& d) {
  if (!f.is_open()) return;
  std::string& buf = wave_out.work.buf;
  f.line(cycle_stamp() ? wave_free({wave.settings.iidate}) : wave_stamp_text(wave_out_stamp(), StampLead::kX1I8));
  wave_field_f(f, buf, m, h, 7, 3);
  wave_field_f(f, buf, m, t, 5, 1);
  wave_field_f(f, buf, m, d, 6, 1);
}

}  // namespace

void wave_out_pass_fields() {
  const WaveVars::Settings& o = wave.settings;
  const WaveVars::State& s = wave.state;
  const WaveResVars::State& rs = wave_res.state;
  WaveOutVars::Work& w = wave_out.work;
  if (s.wave_view_pass == 1 || !o.sw.text_fields) return;
  const WaveCellLine m = wave_out_map();
  const std::string stamp = wave_stamp_text(wave_out_stamp(), StampLead::kI8);
  if (o.sw.break_diss_out && w.brk.is_open()) {
    w.brk.line(stamp);
    wave_field_free(w.brk, w.buf, m, rs.wave_diss);
  }
  if (!o.sw.station_heights_only && o.sw.stresses && w.rads.is_open()) {
    // The forcing vector turned back into the input grid by imod x 90 degrees anticlockwise.
    const int imod = s.imod;
    View2<const real> sx = rs.wave_strx, sy = rs.wave_stry;
    w.rads.line(stamp);
    wave_field_block(
        w.rads, w.buf, m, 0, [&](int c, int r) { return std::pair<real, real>(sx(c, r), sy(c, r)); },
        [imod](std::string& t, std::pair<real, real> v) {
          real ox = 0, oy = 0;
          wave_turn_back(imod, v.first, v.second, ox, oy);
          t += ' ';
          t += WaveItem(ox).text;
          t += ' ';
          t += WaveItem(oy).text;
        });
  }
}

void wave_out_field_files() {
  const WaveVars::Settings& o = wave.settings;
  const WaveGridVars::State& gr = wave_grid.state;
  const WaveResVars::State& rs = wave_res.state;
  WaveOutVars::Work& w = wave_out.work;
  if (o.sw.xmdf) return;
  const WaveCellLine m = wave_out_map();
  const std::string stamp = wave_stamp_text(wave_out_stamp(), StampLead::kI8);
  if (o.sw.break_flags_out && w.brk.is_open()) {
    w.brk.line(stamp);
    View2<const int> b = rs.wave_ibrk;
    wave_field_block(
        w.brk, w.buf, m, 16, [b](int c, int r) { return b(c, r); },
        [](std::string& t, int v) { t += fmt_i(v, 5); });
  }
  if (w.wavfld.is_open()) {
    w.wavfld.line(stamp);
    wave_field_f(w.wavfld, w.buf, m, rs.wave_hgt, 7, 3);
    // Periods with three decimals on grids shallower than a metre.
    if (gr.wave_depmax >= 1.0f) wave_field_f(w.wavfld, w.buf, m, rs.wave_per, 5, 1);
    else wave_field_f(w.wavfld, w.buf, m, rs.wave_per, 7, 3);
    wave_field_f(w.wavfld, w.buf, m, rs.wave_dir, 6, 1);
  }
  if (o.sw.setup && !o.sw.station_heights_only && w.setup.is_open()) {
    const Array2<real>& runup = wave_out.state.wave_runup;
    if (!o.sw.partitions) {
      wave_field_f(w.setup, w.buf, m, gr.wave_eta, 7, 3);
      wave_field_f(w.setup, w.buf, m, runup, 9, 4);
      // Direction of the set-up slope: the wave direction, turned round where the surface is
      // drawn down.
      View2<const real> eta = gr.wave_eta, dir = rs.wave_dir;
      wave_field_block(
          w.setup, w.buf, m, 16, [eta, dir](int c, int r) { return eta(c, r) >= 0.0f ? dir(c, r) : dir(c, r) - 180.0f; },
          [](std::string& t, real v) { wave_put_f(t, v, 6, 0); });
    } else {
      wave_field_f(w.setup, w.buf, m, runup, 9, 4);
    }
  }
  if (o.sw.partitions) {
    partition_block(w.total, m, rs.wave_hgt, rs.wave_per, rs.wave_dir);
    partition_block(w.swell, m, rs.wave_swell_hgt, rs.wave_swell_per, rs.wave_swell_dir);
    partition_block(w.sea, m, rs.wave_sea_hgt, rs.wave_sea_per, rs.wave_sea_dir);
  }
}

void wave_out_ascii() {
  wave_out_alloc();
  wave_out_nest_spectra();
  wave_out_combine();
  wave_out_blocked();
  if (wave.state.imod == 0) wave_out_points();
  wave_out_uniform();
  wave_out_pass_fields();
  wave_out_setup_runup();
  if (wave.state.wave_view_pass == 1) {
    wave_out_end_pass1();
  } else {
    wave_out_turn_directions();
    wave_out_field_files();
    wave_out_stations();
  }
  WaveOutVars::Work& w = wave_out.work;
  for (WaveTextFile* f : {&w.obse, &w.selht, &w.nest, &w.wavfld, &w.brk, &w.total, &w.swell, &w.sea, &w.rads,
                          &w.setup, &w.wavspc, &w.nst, &w.pts})
    f->flush();
}

}  // namespace tav
