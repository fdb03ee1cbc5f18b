#include "numerics/der_coef.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_ext_stencil.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

// Weights below this magnitude carry nothing and are dropped from the stored stencils.
constexpr real kDropWeight = 1e-8f;

// A dry cell of a wet/dry-aware set has empty stencils.
bool dry_cell(const DerCoefRec& rec, View1<const int> iwet, int i) { return rec.wetdry == 1 && iwet(i) != 1; }

// A neighbour takes part when it is wet or the set ignores wetness.
bool usable(const DerCoefRec& rec, View1<const int> iwet, int n) { return rec.wetdry == 0 || iwet(n) == 1; }

std::string list_text(const std::vector<real>& v, std::size_t n) {
  std::string s;
  for (std::size_t k = 0; k < n; ++k) s += fmt::format(" {}", v[k]);
  return s;
}

// Working stencil of one cell: entry 0 the cell itself, then the neighbours in the builder's
// order, with x and y weights.
struct Work {
  std::vector<int> cell;
  std::vector<real> wx, wy;
  explicit Work(std::size_t n) : cell(n, 0), wx(n, 0.0f), wy(n, 0.0f) {}
  void clear() {
    std::fill(cell.begin(), cell.end(), 0);
    std::fill(wx.begin(), wx.end(), 0.0f);
    std::fill(wy.begin(), wy.end(), 0.0f);
  }
};

// Stores the working weights of cell i (entries 0..n-1) as its compacted stencils: weights of
// magnitude above 1e-8 in entry order, each direction on its own, then each direction shifted by
// its mean so that the stored weights sum to zero and a constant field has no gradient.
void store_stencil(DerCoefRec& rec, int i, const Work& w, std::size_t n) {
  int nx = 0, ny = 0;
  const std::size_t ns = static_cast<std::size_t>(rec.nsten);
  // Scratch kept between calls: a rebuild stores one cell at a time.
  thread_local std::vector<int> sx, sy, cx, cy;
  thread_local std::vector<real> wx, wy;
  for (std::vector<int>* v : {&sx, &sy, &cx, &cy}) v->resize(ns);
  wx.resize(ns);
  wy.resize(ns);
  for (std::size_t k = 0; k < n; ++k) {
    const bool keep_x = std::fabs(w.wx[k]) > kDropWeight;
    const bool keep_y = std::fabs(w.wy[k]) > kDropWeight;
    // A stencil longer than its table would write past the cell's column.
    if ((keep_x && nx >= rec.nsten) || (keep_y && ny >= rec.nsten))
      diag_print_error("Problem calculating gradient coefficients", fmt::format("  Cell: {}", i),
                       fmt::format("  Stencil has more than {} entries", rec.nsten));
    if (keep_x) {
      sx[static_cast<std::size_t>(nx)] = static_cast<int>(k);
      cx[static_cast<std::size_t>(nx)] = w.cell[k];
      wx[static_cast<std::size_t>(nx++)] = w.wx[k];
    }
    if (keep_y) {
      sy[static_cast<std::size_t>(ny)] = static_cast<int>(k);
      cy[static_cast<std::size_t>(ny)] = w.cell[k];
      wy[static_cast<std::size_t>(ny++)] = w.wy[k];
    }
  }
  if (nx > 0) {
    real s = 0.0f;
    for (int k = 0; k < nx; ++k) s += wx[static_cast<std::size_t>(k)];
    const real c = s / static_cast<real>(nx);
    for (int k = 0; k < nx; ++k) wx[static_cast<std::size_t>(k)] -= c;
  }
  if (ny > 0) {
    real s = 0.0f;
    for (int k = 0; k < ny; ++k) s += wy[static_cast<std::size_t>(k)];
    const real c = s / static_cast<real>(ny);
    for (int k = 0; k < ny; ++k) wy[static_cast<std::size_t>(k)] -= c;
  }
  der_rec_put(rec, i, nx, sx.data(), cx.data(), wx.data(), ny, sy.data(), cy.data(), wy.data());
}

// Empty stencils of a dry cell.
void store_empty(DerCoefRec& rec, int i) {
  der_rec_put(rec, i, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
}

// Green-Gauss stencil of one cell (entries 0..nmaxfaces of w).
void cbgg_cell(DerCoefRec& rec, View1<const int> iwet, int i, Work& w) {
  const GridVars& g = grid;
  if (dry_cell(rec, iwet, i)) {
    store_empty(rec, i);
    return;
  }
  w.clear();
  w.cell[0] = i;
  for (int k = 1; k <= g.ncface(i); ++k) {
    const int n = g.cell2cell(k, i);
    const real sx = g.dsx(k, i), sy = g.dsy(k, i);
    w.cell[k] = n;
    if (usable(rec, iwet, n)) {
      // Face value interpolated linearly between the two centres.
      const real f = interp.wf(k, i);
      w.wx[0] += (1.0f - f) * sx;
      w.wx[k] = f * sx;
      w.wy[0] += (1.0f - f) * sy;
      w.wy[k] = f * sy;
    } else {
      // A dry neighbour: the face carries the cell's own value.
      w.wx[0] += sx;
      w.wy[0] += sy;
    }
  }
  const std::size_t n = static_cast<std::size_t>(g.nmaxfaces) + 1;
  const real a = g.areap(i);
  real sumx = 0.0f, sumy = 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    w.wx[k] /= a;
    w.wy[k] /= a;
    sumx += w.wx[k];
    sumy += w.wy[k];
  }
  // The face normals of a closed cell sum to zero, and so must the weights.
  if (std::fabs(sumx) > 1e-5f || std::fabs(sumy) > 1e-5f)
    diag_print_error("Problem calculating gradient coefficients", fmt::format(" {} {} {}", i, sumx, sumy),
                     "wcxt: " + list_text(w.wx, n), "wcyt: " + list_text(w.wy, n));
  store_stencil(rec, i, w, n);
}

}  // namespace

void der_coef_cbgg(DerCoefRec& rec, int nlist, const Array1<int>& list, View1<const int> iwet) {
  Work w(static_cast<std::size_t>(grid.nmaxfaces) + 1);
  for (int j = 1; j <= nlist; ++j) cbgg_cell(rec, iwet, list(j), w);
}

void der_coef_cr(DerCoefRec& rec, int nlist, const Array1<int>& list, View1<const int> iwet) {
  const GridVars& g = grid;
  const Array2<real>& wf = interp.wf;

  if (g.ncelljoint == 0) {
    // Polygonal cells: full reconstruction offsets on both sides of every active usable face.
    for (int j = 1; j <= nlist; ++j) {
      const int i = list(j);
      if (dry_cell(rec, iwet, i)) {
        rec.ncrx(i) = 0;
        rec.ncry(i) = 0;
        continue;
      }
      const real a = g.areap(i);
      int nc = 1;
      rec.icrx(1, i) = i;
      rec.icry(1, i) = i;
      real sxx = 0.0f, sxy = 0.0f, syx = 0.0f, syy = 0.0f;
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int n = g.cell2cell(k, i);
        if (n > g.ncells || !usable(rec, iwet, n)) continue;
        const int kb = g.geom_kback(k, i);
        const real f = wf(k, i), sx = g.dsx(k, i), sy = g.dsy(k, i);
        ++nc;
        rec.icrx(nc, i) = n;
        rec.icry(nc, i) = n;
        rec.wcrxx(nc, i) = f * sx * g.rpx(kb, n) / a;
        rec.wcrxy(nc, i) = f * sx * g.rpy(kb, n) / a;
        rec.wcryx(nc, i) = f * sy * g.rpx(kb, n) / a;
        rec.wcryy(nc, i) = f * sy * g.rpy(kb, n) / a;
        sxx += (1.0f - f) * sx * g.rpx(k, i) / a;
        sxy += (1.0f - f) * sx * g.rpy(k, i) / a;
        syx += (1.0f - f) * sy * g.rpx(k, i) / a;
        syy += (1.0f - f) * sy * g.rpy(k, i) / a;
      }
      rec.ncrx(i) = nc;
      rec.ncry(i) = nc;
      rec.wcrxx(1, i) = sxx;
      rec.wcrxy(1, i) = sxy;
      rec.wcryx(1, i) = syx;
      rec.wcryy(1, i) = syy;
    }
    return;
  }

  geom_axis_faces();
  // Telescoping grids: at a refinement junction the two centres are offset along the face, so
  // the x derivative is corrected with the y derivatives (east and west faces) and the y
  // derivative with the x derivatives (north and south faces). Only faces the cell owns and
  // whose two cells differ in size by 10 % or more carry a correction.
  const std::size_t n0 = static_cast<std::size_t>(g.nmaxfaces) + 1;
  std::vector<real> cx(n0), cy(n0);
  std::vector<int> cell(n0);
  for (int j = 1; j <= nlist; ++j) {
    const int i = list(j);
    if (dry_cell(rec, iwet, i)) {
      rec.ncrx(i) = 0;
      rec.ncry(i) = 0;
      continue;
    }
    std::fill(cx.begin(), cx.end(), 0.0f);
    std::fill(cy.begin(), cy.end(), 0.0f);
    std::fill(cell.begin(), cell.end(), 0);
    cell[0] = i;
    const real a = g.areap(i);
    for (int m = 1; m <= g.geom_nxface(i); ++m) {
      const int k = g.geom_kxface(m, i);
      const int n = g.cell2cell(k, i);
      if (n > g.ncells || std::fabs(g.dx(i) / g.dx(n) - 1.0f) < 0.1f || !usable(rec, iwet, n)) continue;
      const int kb = g.geom_kback(k, i);
      const real f = wf(k, i), sx = g.dsx(k, i);
      cx[0] += (1.0f - f) * sx * g.rpy(k, i) / a;
      cx[static_cast<std::size_t>(k)] = f * sx * g.rpy(kb, n) / a;
      cell[static_cast<std::size_t>(k)] = n;
    }
    for (int m = 1; m <= g.geom_nyface(i); ++m) {
      const int k = g.geom_kyface(m, i);
      const int n = g.cell2cell(k, i);
      if (n > g.ncells || std::fabs(g.dy(i) / g.dy(n) - 1.0f) < 0.1f || !usable(rec, iwet, n)) continue;
      const int kb = g.geom_kback(k, i);
      const real f = wf(k, i), sy = g.dsy(k, i);
      cy[0] += (1.0f - f) * sy * g.rpx(k, i) / a;
      cy[static_cast<std::size_t>(k)] = f * sy * g.rpx(kb, n) / a;
      cell[static_cast<std::size_t>(k)] = n;
    }
    int nx = 0, ny = 0;
    for (std::size_t k = 0; k < n0; ++k) {
      if (std::fabs(cx[k]) > kDropWeight) {
        ++nx;
        rec.icrx(nx, i) = cell[k];
        rec.wcrxy(nx, i) = cx[k];
      }
      if (std::fabs(cy[k]) > kDropWeight) {
        ++ny;
        rec.icry(ny, i) = cell[k];
        rec.wcryx(ny, i) = cy[k];
      }
    }
    rec.ncrx(i) = nx;
    rec.ncry(i) = ny;
  }
}

void der_coef_cbfd(DerCoefRec& rec, int nlist, const Array1<int>& list, View1<const int> iwet) {
  const GridVars& g = grid;
  if (g.ncellsimple != g.ncells) diag_print_error("Cannot use CBFD scheme for Telescoping or Unstructured Grids");
  constexpr std::size_t kN = 1, kE = 2, kS = 3, kW = 4;
  Work w(5);
  for (int j = 1; j <= nlist; ++j) {
    const int i = list(j);
    if (dry_cell(rec, iwet, i)) {
      store_empty(rec, i);
      continue;
    }
    w.clear();
    w.cell[0] = i;
    for (std::size_t k = 1; k <= 4; ++k) w.cell[k] = g.cell2cell(static_cast<int>(k), i);

    // Three-point differences on uneven spacing: with both sides usable the second-order
    // central form, otherwise the one-sided difference towards the usable side.
    auto axis = [&](std::vector<real>& wt, std::size_t kp, std::size_t km, real hp, real hm) {
      const bool up = usable(rec, iwet, w.cell[kp]), um = usable(rec, iwet, w.cell[km]);
      if (up && um) {
        wt[kp] = hm / (hp * (hp + hm));
        wt[km] = -hp / (hm * (hp + hm));
        wt[0] = -(wt[kp] + wt[km]);
      } else if (up) {
        wt[kp] = 1.0f / hp;
        wt[0] = -1.0f / hp;
      } else if (um) {
        // Backward difference (phi(i) - phi(W)) / hW.
        wt[km] = -1.0f / hm;
        wt[0] = 1.0f / hm;
      }
    };
    const int ce = w.cell[kE], cw = w.cell[kW], cn = w.cell[kN], cs = w.cell[kS];
    axis(w.wx, kE, kW, g.x(ce) - g.x(i), g.x(i) - g.x(cw));
    axis(w.wy, kN, kS, g.y(cn) - g.y(i), g.y(i) - g.y(cs));

    // The weights of each direction must sum to zero, relative to the largest of them.
    const std::size_t n = static_cast<std::size_t>(g.ncface(i)) + 1;
    real sumx = 0.0f, sumy = 0.0f, maxx = 0.0f, maxy = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
      sumx += w.wx[k];
      sumy += w.wy[k];
      maxx = std::max(maxx, std::fabs(w.wx[k]));
      maxy = std::max(maxy, std::fabs(w.wy[k]));
    }
    if ((maxx > 0.0f && std::fabs(sumx) / maxx > 1e-5f) || (maxy > 0.0f && std::fabs(sumy) / maxy > 1e-5f))
      diag_print_error("Problem calculating gradient coefficients", fmt::format("Cell: {}", i),
                       fmt::format("sumwx,sumwy: {} {}", sumx, sumy), "wcxt(0:ncface(i)):" + list_text(w.wx, n),
                       "wcyt(0:ncface(i)):" + list_text(w.wy, n));
    store_stencil(rec, i, w, 5);
  }
}

void der_coef_wls(DerCoefRec& rec, int nlist, const Array1<int>& list, View1<const int> iwet) {
  const GridVars& g = grid;
  const bool extended = g.ncellpoly >= 1;
  const int p = der.idpow;
  // Working entries: the cell, its faces, then its extended stencil.
  const std::size_t nwork =
      std::max(static_cast<std::size_t>(rec.nsten),
               static_cast<std::size_t>(g.nmaxfaces) + 1 + static_cast<std::size_t>(extended ? der_ext_limit(g) : 0));
  Work w(nwork);
  Work wgg(static_cast<std::size_t>(g.nmaxfaces) + 1);
  struct Nb {
    std::size_t slot;  // working entry
    int cell;
    real w, a, b;      // weight 1/d^p and the weighted offsets w dx, w dy
  };
  std::vector<Nb> nb;
  nb.reserve(nwork);

  for (int j = 1; j <= nlist; ++j) {
    const int i = list(j);
    if (dry_cell(rec, iwet, i)) {
      store_empty(rec, i);
      continue;
    }
    nb.clear();
    real sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
    auto gather = [&](std::size_t slot, int n) {
      if (!usable(rec, iwet, n)) return;
      const real dx = g.x(n) - g.x(i), dy = g.y(n) - g.y(i);
      const real d = std::sqrt(dx * dx + dy * dy);
      const real wt = p == 0 ? 1.0f : p == 1 ? 1.0f / d : 1.0f / (d * d);
      const real a = wt * dx, b = wt * dy;
      sxx += a * a;
      syy += b * b;
      sxy += a * b;
      nb.push_back({slot, n, wt, a, b});
    };
    const int nf = g.ncface(i);
    for (int k = 1; k <= nf; ++k) gather(static_cast<std::size_t>(k), g.cell2cell(k, i));
    if (extended) {
      const int next = std::min(der_ext_count(g, i), der_ext_limit(g));
      for (int m = 1; m <= next; ++m) gather(static_cast<std::size_t>(nf + m), der_ext_cell(g, m, i));
    }

    // The normal matrix is singular when fewer than two neighbours are usable or all lie on
    // one line through the centre. The test is made on the determinant relative to the product
    // of the diagonal (one minus the squared correlation of the offsets), so that it does not
    // depend on the cell size through the inverse-distance weights.
    const real det = sxx * syy - sxy * sxy;
    if (!(std::fabs(det) > 1e-10f * sxx * syy)) {
      const int id = (g.idfull.allocated() && i <= g.idfull.size() && g.idfull(i) > 0) ? g.idfull(i) : i;
      diag_print_warning("Problem in Cell-based weighted least-squares method", "  Ill conditioned matrix",
                         fmt::format("  Cell: {}", id), "  Calculating using CBGG");
      cbgg_cell(rec, iwet, i, wgg);
      continue;
    }

    // Solution of the 2 x 2 normal equations (Sxx Sxy; Sxy Syy)(gx, gy) = sum w (a, b) dphi.
    w.clear();
    w.cell[0] = i;
    for (const Nb& e : nb) {
      const real wx = e.w * (syy * e.a - sxy * e.b) / det;
      const real wy = e.w * (sxx * e.b - sxy * e.a) / det;
      w.cell[e.slot] = e.cell;
      w.wx[e.slot] = wx;
      w.wy[e.slot] = wy;
      w.wx[0] -= wx;
      w.wy[0] -= wy;
    }
    real sumx = 0.0f, sumy = 0.0f, maxx = 0.0f, maxy = 0.0f;
    for (std::size_t k = 0; k < nwork; ++k) {
      sumx += w.wx[k];
      sumy += w.wy[k];
      maxx = std::max(maxx, std::fabs(w.wx[k]));
      maxy = std::max(maxy, std::fabs(w.wy[k]));
    }
    if ((maxx > 0.0f && std::fabs(sumx / maxx) > 1e-5f) || (maxy > 0.0f && std::fabs(sumy / maxy) > 1e-5f))
      diag_print_error("Problem calculating gradient coefficients", fmt::format(" {} {} {}", i, sumx, sumy),
                       list_text(w.wx, nwork) + list_text(w.wy, nwork));
    store_stencil(rec, i, w, nwork);
  }
}

}  // namespace tav
