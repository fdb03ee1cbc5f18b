/*
 * Loads the depth grid in two stages that share the open depth file and the size kind left by the
 * header. The first stage sizes the wave records, fills the depths and derives the depth limits;
 * the second copies the water level into the transfer planes, settles the cell widths and closes
 * the file. The second therefore has to follow the first, with the water level already set on the
 * input grid. The wet-cell test looks at the depths as they stand when it is called.
 */
#include "wave/wave_depth.hpp"

#include <algorithm>

#include "base/array_view3.hpp"
#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "wave/wave_fields.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// The first 150 characters of a line: the part of the header that is read.
std::string cut150(const std::string& s) { return s.size() > 150 ? s.substr(0, 150) : s; }

// Square cells of the header's size in every entry of both size arrays.
void square_cells() {
  WaveGridVars::State& gr = wave_grid.state;
  gr.wave_dx.fill(gr.wave_cell_size);
  gr.wave_dy.fill(gr.wave_cell_size);
}

// A cell size of the depth file must be positive: a zero or negative one makes every slope and
// wave number of the march meaningless.
void check_size(const CardFile& f, int line, const std::string& what, real v) {
  // Written as a negated comparison so that a NaN size is rejected along with zero and negative
  // ones.
  if (!(v > 0.0f))
    diag_print_error("Wave cell size not positive in depth file: " + f.name(),
                     "  Line " + std::to_string(line) + ": " + what + " = " + wave_free({v}).substr(1));
}

// Plane k of the transfer planes from an input-grid plane.
void to_transfer(int ni, int nj, int k, View2<const real> from, View3<real> to) {
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) to(i, j, k) = from(i, j);
}

// Smallest and largest value of input row j, folded into mn and mx.
void row_range(int ni, int j, View2<const real> a, real& mn, real& mx) {
  for (int i = 1; i <= ni; ++i) {
    mn = std::min(mn, a(i, j));
    mx = std::max(mx, a(i, j));
  }
}

bool any_wet(int ni, int nj, View2<const real> dep) {
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      if (dep(i, j) > 0.0f) return true;
  return false;
}

// Adds only the first n entries, since the size arrays are filled over their whole length, which
// may exceed the grid.
real sum(int n, View1<const real> a) {
  real s = 0;
  for (int i = 1; i <= n; ++i) s += a(i);
  return s;
}

void incomplete_sizes() {
  square_cells();
  wave_say(wave_free({"*** Incomplete dx dy arrays ***"}));
  wave_say(wave_free({"  So switch to square cell grid"}));
}

}  // namespace

void wave_read_depth_rows() {
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  CardFile& f = wave.work.dep_file;
  std::string header;
  if (!f.read_line(header)) wave_read_error("the depth grid header", f, kReadEnd);
  int ni = 0, nj = 0;
  real size = 0, d = 0;
  {
    ListReader r(cut150(header));
    r(ni)(nj)(size)(d);
    // Only an unreadable value stops here. Values a short header does not reach keep their 0: a
    // missing cell size then fails the size check, and a missing fourth value means square cells.
    if (r.status() == kReadBad) wave_read_error("the depth grid header", f, kReadBad);
  }
  if (ni > kWaveMaxGrid || nj > kWaveMaxGrid) {
    for (const char* l : {"****************************************************",
                          "This version of TAV-Wave is statically dimensioned", "and has a limit of NI = 2500, NJ = 2500",
                          "in the near future a dynamically dimensioned version", "will become available. ",
                          "****************************************************"})
      wave_say(wave_free({l}));
    diag_print_error("Wave grid too large in depth file: " + f.name(),
                     "  NI = " + std::to_string(ni) + ", NJ = " + std::to_string(nj));
  }
  if (ni < 1 || nj < 1)
    diag_print_error("Wave grid without cells in depth file: " + f.name(),
                     "  NI = " + std::to_string(ni) + ", NJ = " + std::to_string(nj));
  check_size(f, 1, "cell size", size);
  // The fourth value is the constant size along J, 999 for lists of sizes, 0 for square cells.
  if (d != 0.0f && d != 999.0f) check_size(f, 1, "cell size along J", d);
  gr.ni = ni;
  gr.nj = nj;
  wave_size(ni, nj);  // every record holds this grid from here on
  gr.wave_cell_size = size;
  wave_grid.work.dep_size_kind = d;

  // Start values for the running extremes. The maxima start at 0, so a first column entirely on
  // land leaves wave_hmax at 0 rather than negative.
  gr.wave_depmax = 0;
  gr.wave_hmax = 0;
  gr.wave_depmin = 10000;
  gr.wave_h1min = 10000;
  wave_grid.work.wave_saved_dep_n = 0;
  const bool wet_rule = wave.settings.sw.dry_below_1cm;
  const View2<real> dep = gr.wave_dep_in;
  for (int j = nj; j >= 1; --j) {
    ListReader r(f);
    for (int i = 1; i <= ni && r.ok(); ++i) r(dep(i, j));
    if (!r.ok()) wave_read_error("depth row J = " + std::to_string(j), f, r.status());
    // The first-column extremes are taken from the depths as read, before the clamp; the
    // whole-grid range below is taken after it.
    gr.wave_h1min = std::min(gr.wave_h1min, dep(1, j));
    gr.wave_hmax = std::max(gr.wave_hmax, dep(1, j));
    wave_depth_row_clamp(ni, j, wet_rule, dep);
    row_range(ni, j, dep, gr.wave_depmin, gr.wave_depmax);
  }
  // The dry limit follows the deepest clamped cell: a 12 m grid gets 0.05 m, a 0.5 m tank 0.001 m.
  gr.wave_hdry = gr.wave_depmax > 3.0f ? 0.05f : 0.001f;
  // With 10 m as the deepest first-column cell this gives 7.8 m.
  gr.wave_hb1 = 0.78f * gr.wave_hmax;  // depth-limited height of the seaward boundary
  to_transfer(ni, nj, 1, dep, rs.wave_flow_in);
}

void wave_read_cell_sizes() {
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  CardFile& f = wave.work.dep_file;
  const int ni = gr.ni, nj = gr.nj;
  to_transfer(ni, nj, 2, gr.wave_eta, rs.wave_flow_in);

  // Square sizes go in first, so a kind of 0 needs nothing more and a constant J size replaces
  // only wave_dy.
  square_cells();
  const real d = wave_grid.work.dep_size_kind;
  const bool steering = run.run_mode == kRunCoupled;
  if (d == 999.0f) {
    wave_say("");
    const View1<real> dx = gr.wave_dx, dy = gr.wave_dy;
    ListReader ri(f);
    for (int i = 1; i <= ni && ri.ok(); ++i) {
      ri(dx(i));
      // Checked as each value arrives, so the message can give the line the reader has reached.
      if (ri.ok()) check_size(f, f.line_number(), "cell size along I of column " + std::to_string(i), dx(i));
    }
    if (!ri.ok()) {
      incomplete_sizes();
    } else {
      ListReader rj(f);
      for (int j = 1; j <= nj && rj.ok(); ++j) {
        rj(dy(j));
        if (rj.ok()) check_size(f, f.line_number(), "cell size along J of row " + std::to_string(j), dy(j));
      }
      if (rj.status() == kReadEnd) wave_read_error("the cell sizes along J", f, kReadEnd);
      if (!rj.ok()) {
        incomplete_sizes();
      } else {
        wave_say(wave_free({" *** Variable dx and dy arrays ***"}));
        if (steering) {
          wave_log("");
          wave_say(wave_free({"*** Variable dx & dy arrays ***"}));
          wave_say("");
        }
      }
    }
  } else if (d != 0.0f) {
    gr.wave_dy.fill(d);
    for (const std::string& l : {std::string(), wave_free({"Constant dx=", gr.wave_cell_size}), wave_free({"Constant dy=", d})})
      wave_say_log(l);
  }
  f.close();

  // Summed last, once every branch has settled the sizes: 200 columns of 10 m give 2000 m.
  gr.wave_len_i = sum(ni, gr.wave_dx);
  gr.wave_len_j = sum(nj, gr.wave_dy);
}

void wave_check_wet() {
  const WaveGridVars::State& gr = wave_grid.state;
  if (any_wet(gr.ni, gr.nj, gr.wave_dep_in)) return;
  diag_print_warning("No wet cell in the wave grid of depth file: " + wave.work.dep_file.name(),
                     "  Every depth (with the water level) is 0 m or less: the waves have no water to cross");
}

}  // namespace tav
