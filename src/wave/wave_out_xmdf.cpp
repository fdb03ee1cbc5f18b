// The wave model's model data file: one time step for each spectrum appended to the datasets of the
// "Dataset" group (height, period, direction, the height vector, wave forcing, breaking and, in
// a coupled run, the flow fields the wave model ran on), in the cell order of the input grid and,
// for vectors, in the geographic frame of the grid azimuth.
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/array_view3.hpp"
#include "base/fatal.hpp"
#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "datafile/datafile.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_out.hpp"
#include "wave/wave_out_parts.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

void pause_console() {
  std::string answer;
  console_read_line(answer);
}

// A failed write or close of an existing dataset: reported, and the run goes on.
void check(xid status, const char* what, const std::string& file, const std::string& dataset) {
  if (status < 0)
    diag_print_warning("Could not " + std::string(what) + " in wave model data file: " + file,
                       "  Dataset: " + dataset + ", status " + std::to_string(status));
}

// A file, group or dataset that could not be made: its console line, then the writer's rule.
// The stop leaves the prompt and the wait for a line to main (the log is not written).
void cannot_make(const std::string& line, WaveOutFail fail) {
  wave_say(line);
  if (fail == WaveOutFail::stop) throw FatalError(trim(line));
  pause_console();
}

// Height [m], period [s], world direction [deg, 0..360] and height vector of every input cell
// (I fastest) from the working planes.
void gather_waves(const WaveCellLine& m, real azimuth, real deg2rad, View2<const real> h, View2<const real> t,
                  View2<const real> d, std::span<float> hgt, std::span<float> per, std::span<float> dir,
                  std::span<float> wv) {
  for (int jo = 1; jo <= m.nj; ++jo)
    for (int io = 1; io <= m.ni; ++io) {
      const std::size_t k = static_cast<std::size_t>(io - 1 + (jo - 1) * m.ni);
      const int c = m.c(io, jo), r = m.r(io, jo);
      const real hc = h(c, r);
      real phi = d(c, r) + azimuth;  // world direction [deg]
      if (phi < 0.0f) phi += 360.0f;
      hgt[k] = hc;
      per[k] = t(c, r);
      dir[k] = phi;
      wv[2 * k] = hc * std::cos(phi * deg2rad);
      wv[2 * k + 1] = hc * std::sin(phi * deg2rad);
    }
}

// A vector of the working planes in the geographic frame: turned back by imod x 90 degrees,
// then by the grid azimuth (cosine ca, sine sa).
void gather_vector(const WaveCellLine& m, int imod, real ca, real sa, View2<const real> ax, View2<const real> ay,
                   std::span<float> out) {
  for (int jo = 1; jo <= m.nj; ++jo)
    for (int io = 1; io <= m.ni; ++io) {
      const std::size_t k = static_cast<std::size_t>(io - 1 + (jo - 1) * m.ni);
      const int c = m.c(io, jo), r = m.r(io, jo);
      real ox = 0, oy = 0;
      wave_turn_back(imod, ax(c, r), ay(c, r), ox, oy);
      out[2 * k] = ox * ca - oy * sa;
      out[2 * k + 1] = ox * sa + oy * ca;
    }
}

template <class T>
void gather_scalar(const WaveCellLine& m, View2<const T> a, std::span<float> out) {
  for (int jo = 1; jo <= m.nj; ++jo)
    for (int io = 1; io <= m.ni; ++io)
      out[static_cast<std::size_t>(io - 1 + (jo - 1) * m.ni)] = static_cast<real>(a(m.c(io, jo), m.r(io, jo)));
}

// The flow fields the wave model ran on, from the transfer planes of the input grid: depth [m],
// water level [m] and the current [m/s] turned by the grid azimuth.
void gather_flow(int ni, int nj, real ca, real sa, View3<const real> in, std::span<float> dep, std::span<float> wl,
                 std::span<float> cur) {
  for (int jo = 1; jo <= nj; ++jo)
    for (int io = 1; io <= ni; ++io) {
      const std::size_t k = static_cast<std::size_t>(io - 1 + (jo - 1) * ni);
      dep[k] = in(io, jo, 1);
      wl[k] = in(io, jo, 2);
      const real u = in(io, jo, 3), v = in(io, jo, 4);
      cur[2 * k] = u * ca - v * sa;
      cur[2 * k + 1] = u * sa + v * ca;
    }
}

}  // namespace

bool wave_out_open_group(const std::string& file, WaveOutFail fail, DataFile& f, xid& group) {
  group = -1;
  if (datafile_lib_init() < 0) {
    diag_print_warning("Could not start the model data file library for the wave output: " + file);
    return false;
  }
  if (datafile_open(file, false, f) < 0) {
    const xid st = datafile_create(file, false, f);
    wave_say("");
    if (st < 0) {
      cannot_make("ERROR CREATING XMDF FILE " + file, fail);
      return false;  // nothing can be written without the file
    }
    wave_say("BINARY FILE CREATED: " + file);
  }
  if (group_open(f.id(), "Dataset", group) < 0 && group_create_generic(f.id(), "Dataset", group) < 0) {
    cannot_make(wave_free({"COULD NOT CREATE DATASET - Dataset"}), fail);
    check(f.close(), "close the file", file, "Dataset");
    return false;
  }
  return true;
}

void wave_out_close_group(DataFile& f, xid group) {
  check(group_close(group), "close the group", f.file(), "Dataset");
  check(f.close(), "close the file", f.file(), "Dataset");
}

void wave_out_append(xid group, const std::string& file, const WaveOutRule& rule, const std::string& name, bool vector,
                     double time, int points, std::span<const float> values) {
  xid g = -1;
  if (group_open(group, name, g) < 0) {
    const xid st = vector ? dset_create_vector(group, name, "none", "Hours", 0, g)
                          : dset_create_scalar(group, name, "none", "Hours", 0, g);
    if (st > 0) {
      wave_say(wave_free({"CREATED DATASET - " + name}));
    } else {
      cannot_make(wave_free({"COULD NOT CREATE DATASET - " + name}), rule.fail);
    }
    if (g < 0) return;
    if (rule.reftime_at_create) check(dset_write_reftime(g, rule.reftime), "write the reference time", file, name);
    check(vector ? dset_write_location_ij(g, rule.vector_loc_i, rule.vector_loc_j) : dset_write_location(g, 0),
          "write the location", file, name);
  }
  // The reference time is an attribute made once and never overwritten: a step appended to a
  // dataset that already carries it (from an earlier wave run of this file) leaves it as it is.
  if (rule.reftime_each_step) {
    bool stamped = false;
    if (dset_reftime_exists(g, stamped) < 0 || !stamped)
      check(dset_write_reftime(g, rule.reftime), "write the reference time", file, name);
  }
  check(vector ? dset_write_vector_step(g, time, points, 2, values) : dset_write_scalar_step(g, time, points, values),
        "write a time step", file, name);
  check(group_close(g), "close the dataset", file, name);
}

void wave_out_xmdf() {
  const WaveVars::Settings& o = wave.settings;
  const WaveGridVars::Settings& gset = wave_grid.settings;
  const WaveVars::State& s = wave.state;
  const WaveResVars::State& res = wave_res.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  const std::string file = rtrim(o.wave_xmdf_file);
  const WaveCellLine m = wave_out_map();
  const int n = m.ni * m.nj;

  // Values in the cell order of the input grid (I fastest), vectors turned from the working
  // orientation back by imod x 90 degrees and then by the grid azimuth.
  const real ca = gset.wave_cos_az, sa = gset.wave_sin_az;
  std::vector<float> hgt(n), per(n), dir(n), wv(2 * n), rs, brk, dep, wl, cur;
  const bool coupled = run.run_mode == kRunCoupled;
  gather_waves(m, gset.wave_azimuth, o.wave_deg2rad, res.wave_hgt, res.wave_per, res.wave_dir, hgt, per, dir, wv);
  if (o.sw.stresses) {
    rs.resize(2 * n);
    gather_vector(m, s.imod, ca, sa, res.wave_strx, res.wave_stry, rs);
  }
  // Breaking: the flag with ibk 1, the dissipation otherwise.
  if (o.sw.break_out) {
    brk.resize(n);
    if (o.sw.break_flags_out) gather_scalar<int>(m, res.wave_ibrk, brk);
    else gather_scalar<real>(m, res.wave_diss, brk);
  }
  if (coupled) {
    dep.resize(n);
    wl.resize(n);
    cur.resize(2 * n);
    gather_flow(m.ni, m.nj, ca, sa, res.wave_flow_in, dep, wl, cur);
  }

  // The first spectrum of a run starts a new file.
  if (s.itms == 1) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !std::filesystem::remove(file, ec)) {
      wave_say("");
      wave_say(fmt_a("ERROR: Could not access: ", 50));
      wave_say("");
      wave_say(file.substr(0, 50));
      wave_say("");
      wave_say("Press <RETURN> to continue");
      pause_console();
      return;
    }
  }
  DataFile f;
  xid group = -1;
  if (!wave_out_open_group(file, WaveOutFail::pause, f, group)) return;
  // The stamp of the spectrum, in single precision as the time of the step [h].
  const double time = static_cast<double>(static_cast<float>(sp.wave_spc_index));
  // A coupled run stamps its datasets with the run's reference time.
  WaveOutRule rule;
  rule.reftime_each_step = coupled;
  rule.reftime = out.settings.time_ref_julian;
  auto append_dataset = [&](const char* name, bool vector, const std::vector<float>& values) {
    wave_out_append(group, file, rule, name, vector, time, n, values);
  };
  append_dataset("Wave", true, wv);
  if (o.sw.stresses) append_dataset("RadStress", true, rs);
  append_dataset("Height", false, hgt);
  append_dataset("Period", false, per);
  append_dataset("Direction", false, dir);
  if (o.sw.break_out) append_dataset("Breaking_Dissipation", false, brk);
  if (coupled) {
    if (wave_out.settings.steer_zb_mode > 0) append_dataset("Depth", false, dep);
    append_dataset("Water_Level", false, wl);
    append_dataset("Currents", true, cur);
  }
  wave_out_close_group(f, group);
}

}  // namespace tav
