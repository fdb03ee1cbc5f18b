#include "wave/wave_sim.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// One keyword of the file-name table: the characters compared and the name it sets.
struct SimKey {
  std::string_view key;
  std::string WaveVars::Settings::*name;
};

// Table order; "SPEC" is matched only when not followed by "2", so the longer "SPEC2" is tried
// on its own row. "SUR" and "ETA" both name the water-level file.
const std::array<SimKey, 20> kKeys{{
    {"OPTS", &WaveVars::Settings::wave_file_opts},   {"DEP", &WaveVars::Settings::wave_file_dep},
    {"CURR", &WaveVars::Settings::wave_file_curr},   {"SPEC", &WaveVars::Settings::wave_file_spec},
    {"WAVE", &WaveVars::Settings::wave_file_wave},   {"SELHT", &WaveVars::Settings::wave_file_selht},
    {"OBSE", &WaveVars::Settings::wave_file_obse},   {"NEST", &WaveVars::Settings::wave_file_nest},
    {"BREAK", &WaveVars::Settings::wave_file_break}, {"RADS", &WaveVars::Settings::wave_file_rads},
    {"STRUC", &WaveVars::Settings::wave_file_struc}, {"SUR", &WaveVars::Settings::wave_file_eta},
    {"ETA", &WaveVars::Settings::wave_file_eta},     {"MUD", &WaveVars::Settings::wave_file_mud},
    {"FRIC", &WaveVars::Settings::wave_file_fric},   {"FREF", &WaveVars::Settings::wave_file_fref},
    {"BREF", &WaveVars::Settings::wave_file_bref},   {"SPEC2", &WaveVars::Settings::wave_file_spec2},
    {"WIND", &WaveVars::Settings::wave_file_wind},   {"XMDF", &WaveVars::Settings::wave_xmdf_file},
}};

// The names that move into the folder of the simulation file, in this order.
const std::array<std::string WaveVars::Settings::*, 18> kFolderNames{
    &WaveVars::Settings::wave_file_opts,  &WaveVars::Settings::wave_file_dep,   &WaveVars::Settings::wave_file_curr,
    &WaveVars::Settings::wave_file_spec,  &WaveVars::Settings::wave_file_wave,  &WaveVars::Settings::wave_file_obse,
    &WaveVars::Settings::wave_file_nest,  &WaveVars::Settings::wave_file_break, &WaveVars::Settings::wave_file_rads,
    &WaveVars::Settings::wave_file_struc, &WaveVars::Settings::wave_file_mud,   &WaveVars::Settings::wave_file_fric,
    &WaveVars::Settings::wave_file_fref,  &WaveVars::Settings::wave_file_bref,  &WaveVars::Settings::wave_file_wind,
    &WaveVars::Settings::wave_file_spec2, &WaveVars::Settings::wave_file_selht, &WaveVars::Settings::wave_file_eta,
};

// The name of a keyword line: columns 7 onward without leading or trailing blanks; kept whole.
std::string line_name(const std::string& line) { return line.size() > 6 ? trim(line.substr(6)) : std::string(); }

// Only "/" separates folders here: a "\" is part of a name.
std::string slash_folder(const std::string& path) {
  std::size_t p = path.find_last_of('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

}  // namespace

void wave_read_sim(const std::string& path) {
  WaveVars::Settings& s = wave.settings;
  WaveGridVars::Settings& gset = wave_grid.settings;
  const WaveVars::Settings defaults;
  for (const SimKey& k : kKeys) s.*k.name = defaults.*k.name;
  s.wave_file_setup = defaults.wave_file_setup;
  if (path.starts_with("none")) return;

  CardFile sim;
  if (!sim.open(path)) diag_print_error("Could not find file: " + path);
  std::string header;
  if (!sim.read_line(header)) return;

  const std::string model = pad(header, 10).substr(0, 6);
  real x0 = 0, y0 = 0, az = 0;
  {
    ListReader r(header.size() > 10 ? std::string_view(header).substr(10, 80) : std::string_view());
    r(x0)(y0)(az);
    if (!r.ok()) return;
  }
  gset.wave_x0 = x0;
  gset.wave_y0 = y0;
  gset.wave_azimuth = az;
  gset.wave_sin_az = std::sin(az * s.wave_deg2rad);
  gset.wave_cos_az = std::cos(az * s.wave_deg2rad);

  const bool accepted = model.starts_with("KORVEN") || model.starts_with("MILOT") || model.starts_with("TAV");
  std::string last_name;  // name on the last keyword line read, recognised or not
  if (accepted) {
    std::string line;
    while (sim.read_line(line)) {
      const std::string key = pad(line, 6).substr(0, 6);
      last_name = line_name(line);
      for (const SimKey& k : kKeys) {
        if (!key.starts_with(k.key)) continue;
        if (k.key == "SPEC" && key[4] == '2') continue;
        s.*k.name = last_name;
        break;
      }
    }
  }

  // Every input and output name lies in the folder of the simulation file, whatever folder the
  // keyword line gave it.
  const std::string folder = slash_folder(rtrim(path));
  for (auto name : kFolderNames) {
    std::string& n = s.*name;
    std::size_t p = n.find_last_of('/');
    if (p != std::string::npos) n.erase(0, p + 1);
    n = folder + n;
  }
  s.wave_xmdf_file = folder + last_name.substr(0, last_name.find('.')) + "_out.h5";
}

}  // namespace tav
