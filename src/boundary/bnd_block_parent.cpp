// Readers of the parent and tidal-database sub-blocks of a boundary block: the parent
// simulation's files, start and projection for a nested boundary, and the database, constituents,
// projection and smoothing of a tidal-database boundary.
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string_view>

#include "base/fixfmt.hpp"
#include "boundary/bnd_cards.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/card_values.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/time.hpp"
#include "grid/grid_cards.hpp"

namespace tav {

namespace {

// A parent file named in the sub-block lies beside the card file.
std::string file_word(CardFile& cards) { return file_find(run.flow_path, BndLine(cards, 1).word(1)); }

// Relative names of parent datasets lie beside the last parent control file, or beside the card
// file before any control file is named.
const std::string& dataset_folder() {
  const std::string& f = bnd.work.par_ctl_folder;
  return f.empty() ? run.flow_path : f;
}

}  // namespace

double bnd_start_day(const BndRunStart& s) {
  return static_cast<double>(time_julian_day(s.year, s.month, s.day)) +
         (s.hour * 3600.0 + s.minute * 60.0 + s.second) / 86400.0;
}

void bnd_block_parent(CardFile& cards, BndBlock& blk, const BndRunStart& start) {
  BndVars::Work& m = bnd.work;
  bnd_read_lines(cards, 10, [&](const std::string& word) {
    if (is_one_of(word, {"CONTROL_FILE", "PARENT_CONTROL_FILE", "PARENT_CTL_FILE", "CTL_FILE"})) {
      blk.par_ctl_file = file_word(cards);
      std::string base, ext;
      fileparts(blk.par_ctl_file, m.par_ctl_folder, base, ext);
    } else if (is_one_of(word, {"GRID_FILE", "PARENT_GRID_FILE"})) {
      blk.par_grid_file = file_word(cards);
    } else if (is_one_of(word, {"PARAMS_FILE", "PARAMETERS_FILE", "PARENT_PARAMETERS_FILE"})) {
      m.par_params_file = file_word(cards);
    } else if (is_one_of(word, {"SOL_FILE", "SOLUTION_FILE"})) {
      blk.par_wse_file = file_word(cards);
      blk.par_vel_file = blk.par_wse_file;
    } else if (is_one_of(word, {"WSE_FILE", "PARENT_WSE_FILE", "WSE_OUT_FILE", "WSE_SOL_FILE"})) {
      blk.par_wse_file = file_word(cards);
    } else if (is_one_of(word, {"VEL_FILE", "PARENT_VEL_FILE", "VEL_OUT_FILE", "VEL_SOL_FILE"})) {
      blk.par_vel_file = file_word(cards);
    } else if (is_one_of(word, {"WSE_SOLUTION", "WSE_DATASET"})) {
      card_read_dataset(cards, m.par_params_file, dataset_folder(), blk.par_wse_file, blk.par_wse_path);
    } else if (is_one_of(word, {"VEL_SOLUTION", "VEL_DATASET"})) {
      card_read_dataset(cards, m.par_params_file, dataset_folder(), blk.par_vel_file, blk.par_vel_path);
    } else if (is_one_of(word, {"STARTING_DATE_TIME", "START_DATE_TIME", "PARENT_STARTING_DATE_TIME"})) {
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
      card_read_date(cards, y, mo, d, h, mi, s);
      // Day numbers near 44,000 step by 2^-8 day in single precision: the offset is formed in
      // double precision from the calendar fields and rounded once.
      const double day = bnd_start_day({y, mo, d, h, mi, s});
      blk.par_start_day = day;
      blk.par_time_offset = (day - bnd_start_day(start)) * 24.0;
    } else if (is_one_of(word, {"RELATIVE_START_TIME", "REFERENCE_TIME", "PARENT_STARTING_TIME"})) {
      int status = 0;
      real offset = 0.0f;
      card_read_real(cards, "hrs", "hrs", offset, status);
      blk.par_time_offset = offset;
      blk.par_start_day = blk.par_time_offset / 24.0 + bnd_start_day(start);
    } else if (is_one_of(word, {"TEMPORAL_INTERPOLATION_ORDER", "ORDER", "ORDER_INTERP"})) {
      blk.wse_order = std::max(1, std::min(3, BndLine(cards, 1).integer(1)));
    } else if (is_one_of(word, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      proj_read_horiz_block(cards, blk.par_proj);
      blk.par_proj_given = true;
    } else if (is_one_of(word, {"PARENT_END", "PARENT_SIMULATION_END", "END"})) {
      return true;
    }
    return false;
  });
}

void bnd_block_tdb(CardFile& cards, BndBlock& blk) {
  bnd_read_lines(cards, 10, [&](const std::string& word) {
    if (word == "CONSTITUENTS") {
      const int count = BndLine(cards, 1).integer(1);
      const int n = std::max(0, count);
      const BndLine l(cards, n + 1);
      // A later CONSTITUENTS line replaces an earlier one.
      blk.tdb_nreq = count;
      blk.tdb_req.resize(n);
      for (int i = 1; i <= n; ++i) blk.tdb_req(i) = l.word(i + 1).substr(0, 6);
    } else if (is_one_of(word, {"TIDAL_DATABASE_NAME", "DATABASE_NAME", "NAME"})) {
      blk.tdb_name = BndLine(cards, 1).word(1).substr(0, 10);
    } else if (is_one_of(word, {"TIDAL_DATABASE_PATH", "DATABASE_PATH", "PATH"})) {
      std::string path = BndLine(cards, 1).folder(1);
      // The path ends in a separator; the file layer takes "\" and "/" alike.
      if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
      blk.tdb_path = path;
    } else if (is_one_of(word, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      proj_read_horiz_block(cards, blk.tdb_proj);
    } else if (is_one_of(word, {"SPACE_SMOOTH_ITER", "SPACE_SMOOTH_ITERATIONS", "SPACIAL_SMOOTHING_ITERATIONS",
                                "SMOOTHING_ITERATIONS", "SMOOTH_ITERATIONS", "SMOOTHING_ITER"})) {
      blk.tdb_smooth_iter = BndLine(cards, 1).integer(1);
    } else if (is_one_of(word, {"SPACE_SMOOTH_WIDTH", "SPACAIAL_SMOOTHING_WIDTH", "SMOOTHING_WIDTH",
                                "SMOOTH_WIDTH"})) {
      int v = BndLine(cards, 1).integer(1);
      // An odd width is raised by one (the largest integer, odd, is lowered instead).
      if (v % 2 != 0) v = v == INT_MAX ? v - 1 : v + 1;
      blk.tdb_smooth_width = v;
    } else if (is_one_of(word, {"TIDAL_DATABASE_END", "DATABASE_END", "END"})) {
      return true;
    }
    return false;
  });
}

}  // namespace tav
