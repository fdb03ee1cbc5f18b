#include "grid/geom_general.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/fixfmt.hpp"
#include "grid/geom_tests.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "common/out_vars.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"

namespace tav {

namespace {

constexpr int kStencilMin = 12;  // shortest extended-stencil table
constexpr real kHuge = 3.4028235e38f;

std::span<real> first(std::array<real, kPolyMaxNodes>& a, int n) {
  return std::span<real>(a.data(), static_cast<std::size_t>(n));
}

// Active cells: geometry from their nodes.
void active_cells() {
  std::array<real, kPolyMaxNodes> xv{}, yv{};
  PolyFaces f{};
  for (int i = 1; i <= grid.ncells; ++i) {
    const int n = grid.ncface(i);
    if (n < 3 || n > kPolyMaxNodes)
      diag_print_error("Problem calculating cell geometry", "  Cell: " + free_int(i), "  Nodes: " + free_int(n));
    real zsum = 0.0f;
    for (int k = 1; k <= n; ++k) {
      const int node = grid.cell2node(k, i);
      zsum += grid.znode(node);
      xv[static_cast<std::size_t>(k - 1)] = grid.xnode(node);
      yv[static_cast<std::size_t>(k - 1)] = grid.ynode(node);
    }
    grid.state.zb(i) = zsum / static_cast<real>(n);
    real area = 0.0f, xc = 0.0f, yc = 0.0f;
    geom_cell_poly(n, first(xv, n), first(yv, n), area, xc, yc, f);
    // A cell without area or with a face of no length has no normals: stop rather than carry
    // non-finite numbers into the flow.
    real dsmin = kHuge;
    for (int k = 0; k < n; ++k) dsmin = std::min(dsmin, f.ds[static_cast<std::size_t>(k)]);
    if (!(area > 0.0f) || !(dsmin > 0.0f) || !std::isfinite(xc) || !std::isfinite(yc))
      diag_print_error("Problem calculating cell geometry", "  Cell: " + free_int(i),
                       "  Area: " + free_real(area), "  Shortest face: " + free_real(dsmin),
                       "  Grid file: " + rtrim(grid.settings.file));
    grid.areap(i) = area;
    grid.x(i) = xc;
    grid.y(i) = yc;
    for (int k = 1; k <= n; ++k) {
      const auto j = static_cast<std::size_t>(k - 1);
      grid.fnx(k, i) = f.fnx[j];
      grid.fny(k, i) = f.fny[j];
      grid.ds(k, i) = f.ds[j];
      grid.dsx(k, i) = f.dsx[j];
      grid.dsy(k, i) = f.dsy[j];
      grid.rx(k, i) = f.rx[j];
      grid.ry(k, i) = f.ry[j];
      grid.rnx(k, i) = f.rnx[j];
      grid.rny(k, i) = f.rny[j];
      grid.rpx(k, i) = f.rpx[j];
      grid.rpy(k, i) = f.rpy[j];
    }
  }
}

// The opposite of v, without negative zeros (0 - v rather than -v).
real neg(real v) { return 0.0f - v; }

// Ghost cells: the mirror image of the active cell in the open face.
void ghost_cells() {
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g) {
    const int a = grid.cell2cell(1, g);
    const int b = grid.geom_kback(1, g);
    grid.areap(g) = grid.areap(a);
    grid.state.zb(g) = grid.state.zb(a);
    grid.ds(1, g) = grid.ds(b, a);
    grid.x(g) = grid.x(a) + 2.0f * grid.rnx(b, a);
    grid.y(g) = grid.y(a) + 2.0f * grid.rny(b, a);
    // Ghost centre to the face midpoint: x(a) - x(g) is -2 rnx; taken from rnx directly so that
    // large projected coordinates do not cost the difference its accuracy.
    grid.rx(1, g) = -2.0f * grid.rnx(b, a) + grid.rx(b, a);
    grid.ry(1, g) = -2.0f * grid.rny(b, a) + grid.ry(b, a);
    grid.fnx(1, g) = neg(grid.fnx(b, a));
    grid.fny(1, g) = neg(grid.fny(b, a));
    grid.dsx(1, g) = neg(grid.dsx(b, a));
    grid.dsy(1, g) = neg(grid.dsy(b, a));
    grid.rnx(1, g) = neg(grid.rnx(b, a));
    grid.rny(1, g) = neg(grid.rny(b, a));
    grid.rpx(1, g) = neg(grid.rpx(b, a));
    grid.rpy(1, g) = neg(grid.rpy(b, a));
  }
}

void area_stats() {
  real sum = 0.0f;
  grid.geom_area_max = -kHuge;
  grid.geom_area_min = kHuge;
  for (int i = 1; i <= grid.ncells; ++i) {
    sum += grid.areap(i);
    grid.geom_area_max = std::max(grid.geom_area_max, grid.areap(i));
    grid.geom_area_min = std::min(grid.geom_area_min, grid.areap(i));
  }
  grid.geom_area_mean = grid.ncells > 0 ? sum / static_cast<real>(grid.ncells) : 0.0f;
}

// Distances between the centres across every face, ghost cells included.
void centre_distances() {
  for (int i = 1; i <= grid.ncellsD; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int m = grid.cell2cell(k, i);
      const int b = grid.geom_kback(k, i);
      const real d = std::sqrt(grid.rnx(k, i) * grid.rnx(k, i) + grid.rny(k, i) * grid.rny(k, i)) +
                     std::sqrt(grid.rnx(b, m) * grid.rnx(b, m) + grid.rny(b, m) * grid.rny(b, m));
      // Centres on the face line would make ds/dn infinite.
      if (!(d > 0.0f))
        diag_print_error("Problem in calculating cell centre distance at: ", "  Cell: " + free_int(i),
                         "  Face: " + free_int(k), "  Neighbor: " + free_int(m));
      grid.dn(k, i) = d;
      grid.geom_wfx(k, i) = grid.fnx(k, i) * d;
      grid.geom_wfy(k, i) = grid.fny(k, i) * d;
      grid.dsxy(k, i) = grid.ds(k, i) / d;
      const real ddx = grid.x(i) - grid.x(m), ddy = grid.y(i) - grid.y(m);
      grid.geom_dcc(k, i) = std::sqrt(ddx * ddx + ddy * ddy);
    }
}

// Each face is owned once: by the lower-numbered of two active cells, by the active cell of an
// open face.
void face_ownership() {
  Array2<int> open(grid.nmaxfaces, grid.ncellsD);
  open.fill(1);
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      if (open(k, i) != 1) continue;
      open(grid.geom_kback(k, i), grid.cell2cell(k, i)) = 0;
      grid.geom_kfuniq(++grid.geom_nfuniq(i), i) = k;
    }
}

// Visits the cells that share a node with cell i but not a face (a ghost looks at the first
// node of its face), in scan order; a cell met at two nodes is visited twice.
template <class F>
void stencil_candidates(int i, F&& visit) {
  for (int j = 1; j <= grid.ncface(i); ++j) {
    const int p = grid.cell2node(j, i);
    for (int q = 1; q <= grid.nncell(p); ++q) {
      const int c = grid.node2cell(q, p);
      if (c == i || c == 0) continue;
      bool face_nbr = false;
      for (int k = 1; k <= grid.ncface(i); ++k)
        if (grid.cell2cell(k, i) == c) face_nbr = true;
      if (!face_nbr) visit(c);
    }
  }
}

// The extended stencil of every cell. The table is as long as the largest stencil of the mesh
// (at least kStencilMin), so that cells round nodes shared by many cells keep all of theirs and
// the least-squares stencils built on it are complete.
void extended_stencil() {
  int longest = kStencilMin;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    int n = 0;
    stencil_candidates(i, [&n](int) { ++n; });
    longest = std::max(longest, n);
  }
  grid.nmaxcell2 = longest;
  grid.geom_isten.resize(longest, grid.ncellsD);
  grid.geom_nsten.resize(grid.ncellsD);
  for (int i = 1; i <= grid.ncellsD; ++i)
    stencil_candidates(i, [i](int c) { grid.geom_isten(++grid.geom_nsten(i), i) = c; });
}

void write_geo_table() {
  const std::string name = rtrim(run.flow_path) + rtrim(run.out_label) + "_geo.txt";
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (!f) diag_print_error("Could not create geometry file: ", name);
  auto put = [f](const std::string& s) {
    std::fputs(s.c_str(), f);
    std::fputc('\n', f);
  };
  auto e12 = [](real v) { return fmt_es(v, 12, 4); };
  put(" " + free_int(grid.ncellsD) + " " + free_int(grid.nmaxfaces));
  // Cell centres in world coordinates: the mesh origin added back in double precision.
  const std::string face_header =
      std::string("         k, cell2cell,   fnx,      fny,        ds,        dsx,       dsy,      ") +
      "   rx,         ry,        rnx,        rny,        rpx,        rpy,         dsxy,       dn";
  for (int i = 1; i <= grid.ncellsD; ++i) {
    put("     i,       x,          y,        areap,   ncface");
    put(fmt_i(i, 6) + fmt_es(grid.xorigin + grid.x(i), 12, 4) + fmt_es(grid.yorigin + grid.y(i), 12, 4) +
        e12(grid.areap(i)) + fmt_i(grid.ncface(i), 4));
    put(face_header);
    for (int k = 1; k <= grid.ncface(i); ++k)
      put(fmt_x(8) + fmt_i(k, 2) + fmt_i(grid.cell2cell(k, i), 8) + fmt_x(2) + fmt_f(grid.fnx(k, i), 10, 5) +
          fmt_f(grid.fny(k, i), 10, 5) + e12(grid.ds(k, i)) + e12(grid.dsx(k, i)) + e12(grid.dsy(k, i)) +
          e12(grid.rx(k, i)) + e12(grid.ry(k, i)) + e12(grid.rnx(k, i)) + e12(grid.rny(k, i)) +
          e12(grid.rpx(k, i)) + e12(grid.rpy(k, i)) + e12(grid.dsxy(k, i)) + e12(grid.dn(k, i)));
  }
  std::fclose(f);
}

}  // namespace

void geom_cell_poly(int n, std::span<const real> xv, std::span<const real> yv, real& area, real& xc, real& yc,
                    PolyFaces& f) {
  // Everything below in coordinates relative to the smallest node x and y.
  real xmin = xv[0], ymin = yv[0];
  for (int j = 1; j < n; ++j) {
    xmin = std::min(xmin, xv[j]);
    ymin = std::min(ymin, yv[j]);
  }
  std::array<real, kPolyMaxNodes> xs{}, ys{}, xm{}, ym{};
  for (int j = 0; j < n; ++j) {
    xs[static_cast<std::size_t>(j)] = xv[j] - xmin;
    ys[static_cast<std::size_t>(j)] = yv[j] - ymin;
  }
  auto nxt = [n](int j) { return j + 1 < n ? j + 1 : 0; };

  // Area and centroid of the polygon (shoelace); the sign of a follows the node direction and
  // cancels in the centroid.
  real a = 0.0f, sx = 0.0f, sy = 0.0f;
  for (int j = 0; j < n; ++j) {
    const auto u = static_cast<std::size_t>(j), w = static_cast<std::size_t>(nxt(j));
    xm[u] = 0.5f * (xs[u] + xs[w]);
    ym[u] = 0.5f * (ys[u] + ys[w]);
    const real c = xs[u] * ys[w] - xs[w] * ys[u];
    a += c;
    sx += c * xm[u];
    sy += c * ym[u];
  }
  a *= 0.5f;
  const real cx = sx / a / 3.0f, cy = sy / a / 3.0f;  // relative centroid
  area = std::fabs(a);
  xc = xmin + cx;
  yc = ymin + cy;

  const std::span<const real> xsv(xs.data(), static_cast<std::size_t>(n)), ysv(ys.data(), static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const auto u = static_cast<std::size_t>(k), w = static_cast<std::size_t>(nxt(k));
    const real dx = xs[w] - xs[u], dy = ys[w] - ys[u];
    const real len = std::sqrt(dx * dx + dy * dy);
    const real rxv = xm[u] - cx, ryv = ym[u] - cy;
    // The left normal of the edge, turned round when it does not point away from the centroid.
    // (+ 0 turns a negative zero of an axis-parallel face into a plain zero.)
    real nx = -dy / len + 0.0f, ny = dx / len + 0.0f;
    real d = nx * rxv + ny * ryv;
    if (d < 1e-7f) {
      nx = dy / len + 0.0f;
      ny = -dx / len + 0.0f;
      d = nx * rxv + ny * ryv;
    }
    f.ds[u] = len;
    f.rx[u] = rxv;
    f.ry[u] = ryv;
    f.fnx[u] = nx;
    f.fny[u] = ny;
    f.dsx[u] = nx * len;
    f.dsy[u] = ny * len;
    f.rnx[u] = d * nx;
    f.rny[u] = d * ny;
    f.rpx[u] = rxv - f.rnx[u];
    f.rpy[u] = ryv - f.rny[u];
    // Skewness: the foot point P (centroid plus the tangential part) must lie in the cell;
    // otherwise the tangential part ends where the segment from the midpoint M to P leaves it.
    const real px = cx + f.rpx[u], py = cy + f.rpy[u];
    if (geom_in_polygon(px, py, n, xsv, ysv)) continue;
    for (int k2 = 0; k2 < n; ++k2) {
      if (k2 == k) continue;
      const auto a1 = static_cast<std::size_t>(k2), a2 = static_cast<std::size_t>(nxt(k2));
      real qx = 0.0f, qy = 0.0f;
      if (geom_seg_intersect(xm[u], ym[u], px, py, xs[a2], ys[a2], xs[a1], ys[a1], qx, qy) != 0) continue;
      f.rpx[u] = qx - cx;
      f.rpy[u] = qy - cy;
      f.rnx[u] = xm[u] - qx;
      f.rny[u] = ym[u] - qy;
      break;
    }
  }
}

namespace {

// Cell centres in world coordinates: the mesh origin plus the relative centre.
void world_centres() {
  grid.xglob.resize(grid.ncellsD);
  grid.yglob.resize(grid.ncellsD);
  for (int i = 1; i <= grid.ncellsD; ++i) {
    grid.xglob(i) = static_cast<real>(grid.xorigin + grid.x(i));
    grid.yglob(i) = static_cast<real>(grid.yorigin + grid.y(i));
  }
}

}  // namespace

void geom_general() {
  const int nf = grid.nmaxfaces, nc = grid.ncellsD;
  for (Array1<real>* v : {&grid.state.zb, &grid.state.dzby, &grid.state.dzbx, &grid.x, &grid.y, &grid.areap}) v->resize(nc);
  grid.state.zbk.resize(nf, nc);
  for (FaceGeom* v : {&grid.fnx, &grid.fny, &grid.ds, &grid.dsx, &grid.dsy, &grid.rx, &grid.ry, &grid.rnx, &grid.rny,
                      &grid.rpx, &grid.rpy, &grid.geom_dcc, &grid.dsxy, &grid.dn, &grid.geom_wfx, &grid.geom_wfy})
    v->resize(nf, nc);
  grid.geom_nfuniq.resize(nc);
  grid.geom_kfuniq.resize(nf, nc);

  active_cells();
  ghost_cells();
  area_stats();
  centre_distances();
  grid.ncellpoly = grid.ncells;
  face_ownership();
  extended_stencil();
  world_centres();
  if (out.settings.geocells) write_geo_table();
}

}  // namespace tav
