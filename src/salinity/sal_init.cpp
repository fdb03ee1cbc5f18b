#include "salinity/sal_init.hpp"

#include <cmath>
#include <filesystem>
#include <vector>

#include "base/fixfmt.hpp"
#include "boundary/bnd_ghost.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"
#include "numerics/solv.hpp"
#include "salinity/sal_bnd.hpp"
#include "salinity/sal_vars.hpp"

namespace tav {

namespace {

// Most points a scatter set may hold.
constexpr int kMaxPoints = 1000;
// Equation number of salinity in the solver's tables.
constexpr int kEqSal = 5;
// Weighting above which the flow keeps the level two steps back.
constexpr real kThetaTwoLevels = 1e-4f;

struct ScatterPoint {
  real x, y;  // local grid frame [m]
  real s;     // salinity [ppt]
  int cell;   // active cell that holds it
};

[[noreturn]] void bad_point(const std::string& file, int line, const std::string& text, const std::string& why) {
  diag_print_error("Could not read salinity initial condition scatter set", "  " + why, "  File: " + file,
                   "  Line " + std::to_string(line) + ": " + text);
}

// Points of the file: the first line is a header; every further line holds x, y and salinity.
std::vector<ScatterPoint> read_points(const std::string& file) {
  CardFile f;
  if (!f.open(file))
    diag_print_error("Salinity initial condition scatterset not found: " + file,
                     "  Check TAV-Flow card: SALINITY_IC_ASCII");
  std::vector<ScatterPoint> pts;
  std::string line;
  f.read_line(line);
  const GridVars::Settings& gs = grid.settings;
  while (f.read_line(line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    double x = 0, y = 0;
    real s = 0;
    ListReader rd(line);
    rd(x)(y)(s);
    if (!rd.ok()) bad_point(file, f.line_number(), line, "Expected x, y and salinity: " + rd.bad_item());
    if (static_cast<int>(pts.size()) == kMaxPoints)
      bad_point(file, f.line_number(), line, "More than " + std::to_string(kMaxPoints) + " points");
    ScatterPoint p{0, 0, s, 0};
    sal_ic_local(x, y, gs.angle, gs.x0, gs.y0, p.x, p.y);
    pts.push_back(p);
  }
  if (pts.empty())
    diag_print_error("Salinity initial condition scatter set holds no point", "  File: " + file,
                     "  Expected a header line, then lines of x, y and salinity");
  return pts;
}

// The first active cell whose extents hold the point; the cell and its column and row go to
// the screen.
void locate(ScatterPoint& p, const std::string& file) {
  const GridVars& g = grid;
  if (g.ncellpoly > 0 || g.dx.size() < g.ncells || g.dy.size() < g.ncells)
    diag_print_error("Salinity initial condition scatter set needs a Cartesian or telescoping grid",
                     "  File: " + file);
  for (int c = 1; c <= g.ncells; ++c) {
    if (std::fabs(p.x - g.x(c)) <= 0.5f * g.dx(c) && std::fabs(p.y - g.y(c)) <= 0.5f * g.dy(c)) {
      p.cell = c;
      const int ic = g.icol(c), jr = g.jrow(c);
      console_line(fmt_i(c, 12) + fmt_i(ic, 12) + fmt_i(jr, 12));
      return;
    }
  }
  diag_print_error("Found salinity initial condition measurement point outside of computational grid",
                   "  File: " + file, "  Local x, y: " + std::to_string(p.x) + ", " + std::to_string(p.y));
}

// First guess: the inverse-squared-distance mean of the points, in every cell.
void first_guess(const std::vector<ScatterPoint>& pts, View1<const real> x, View1<const real> y, int nd,
                 View1<real> s) {
  for (int v = 1; v <= nd; ++v) {
    double sw = 0, sws = 0;
    for (const ScatterPoint& p : pts) {
      const double dx = x(v) - p.x, dy = y(v) - p.y;
      const double w = 1.0 / (dx * dx + 1.0e-15 + dy * dy);
      sw += w;
      sws += w * p.s;
    }
    s(v) = static_cast<real>(sws / sw);
  }
}

// Holds cell p at value v in the smoothing system.
void hold(int p, real v, int nf, View2<real> acoef, View1<real> su, View1<real> sp) {
  for (int k = 1; k <= nf; ++k) acoef(k, p) = 0.0f;
  sp(p) = -1.0f;
  su(p) = v;
}

// The Laplace system with face weights dsxy: dry cells held at 0, faces to dry cells and to ghost
// cells closed (the edge of the water is a wall), boundary cells held at their boundary salinity,
// measured cells at their point's salinity. A cell left without any coupling keeps its value.
void smoothing_system(const std::vector<ScatterPoint>& pts, View1<real> s) {
  const GridVars& g = grid;
  View2<real> acoef = flow.work.acoef;
  View1<real> su = flow.work.su, sp = flow.work.sp;
  View1<const int> iwet = flow.state.iwet;
  const int n = g.ncells;
  for (int p = 1; p <= n; ++p) {
    const int nf = g.ncface(p);
    su(p) = 0.0f;
    sp(p) = 0.0f;
    if (iwet(p) == 0) {
      s(p) = 0.0f;
      hold(p, 0.0f, nf, acoef, su, sp);
      continue;
    }
    real sum = 0.0f;
    for (int k = 1; k <= nf; ++k) {
      const int nb = g.cell2cell(k, p);
      acoef(k, p) = (nb <= n && iwet(nb) != 0) ? g.dsxy(k, p) : 0.0f;
      sum += acoef(k, p);
    }
    if (sum == 0.0f) hold(p, s(p), nf, acoef, su, sp);
  }
  for (const SalBndRec& r : sal.work.bnd)
    for (int k = 1; k <= r.ncell; ++k) hold(r.cells(k), r.salbnd, g.ncface(r.cells(k)), acoef, su, sp);
  for (const ScatterPoint& p : pts) hold(p.cell, p.s, g.ncface(p.cell), acoef, su, sp);
}

}  // namespace

void sal_ic_local(double x, double y, double angle, double x0, double y0, real& xl, real& yl) {
  const double t = angle * 0.0174532925;
  const double c = std::cos(t), s = std::sin(t);
  xl = static_cast<real>(c * (x - x0) + s * (y - y0));
  yl = static_cast<real>(c * (y - y0) - s * (x - x0));
}

void sal_ic_scatter(const std::string& file) {
  std::vector<ScatterPoint> pts = read_points(file);
  for (ScatterPoint& p : pts) locate(p, file);
  View1<real> s = sal.state.sal;
  first_guess(pts, grid.x, grid.y, grid.ncellsD, s);

  // Boundary cells are held at their salinity at the start of the run.
  run.timesec = flow.settings.time_start_sec;
  run.timehrs = run.timesec / 3600.0f;
  sal_bnd_update();

  console_free("Salinity Initial Condition");
  console_free("          itersal  ResidueSal");
  const SalVars::Settings& st = sal.settings;
  for (int d = 1; d <= 3 * st.maxit; ++d) {
    smoothing_system(pts, s);
    solv_solve(flow.work.acoef, flow.work.su, flow.work.sp, sal.work.sal_work, s, kEqSal, flow.state.iwet,
               flow.work.res);
    flow.work.sal_res = flow.work.res(kEqSal);
    if (d % 5 == 0) console_line(fmt_x(5) + fmt_i(d, 10) + fmt_x(4) + fmt_e(flow.work.sal_res, 13, 4));
    if (flow.work.sal_res <= st.tol) break;
  }
  bnd_ghost_copy(s);
}

void sal_init() {
  const int nd = grid.ncellsD;
  sal_bnd_init();
  SalVars::State& st = sal.state;
  SalVars::Work& w = sal.work;
  for (Array1<real>* a : {&st.sal, &st.sal1, &w.dsalx, &w.dsaly, &w.sal_aux, &w.sal_work}) {
    a->resize(nd);
    a->fill(0.0f);
  }
  st.sal2.clear();

  const SalVars::Settings& s = sal.settings;
  if (s.ic_kind == 1) {
    st.sal.fill(s.ic);
  } else if (s.ic_kind == 2) {
    int status = 0;
    read_scal_dataset(s.ic_dset_file, s.ic_dset_path, st.sal, status, kSalDsetRange);
    if (status < 0)
      diag_print_error("Check path for salinity initial concentration dataset", "  File: " + s.ic_dset_file,
                       "  Path: " + s.ic_dset_path);
  }
  // A scatter set spreads over the wet cells, which are known only once the starting state is:
  // sal_start forms it.
  st.sal1 = st.sal;
  // The level two back exists whenever the flow may step with three levels.
  if (flow.settings.theta > kThetaTwoLevels) st.sal2 = st.sal1;
  sal_bnd_set_ref(st.sal);
}

void sal_start() {
  if (sal.settings.ic_kind != 3) return;
  sal_ic_scatter(sal.settings.ic_file);
  sal_hot_continue();
}

void sal_hot_continue() {
  SalVars::State& st = sal.state;
  st.sal1 = st.sal;
  if (st.sal2.allocated()) st.sal2 = st.sal;
  sal_bnd_set_ref(st.sal);
}

}  // namespace tav
