#include "input/interp_face.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "common/diag.hpp"

namespace tav {

void interp_weights_alloc() {
  const GridVars& g = grid;
  Array2<real>& wf = interp.wf;
  wf.resize(g.nmaxfaces, g.ncellsD);

  // Simple cells: faces 1..4 are north, east, south, west. A face between equal cells gets 0.5.
  for (int m = 1; m <= g.ncellsimple; ++m) {
    const int i = g.geom_idsimple(m);
    const int nn = g.cell2cell(1, i), ne = g.cell2cell(2, i), ns = g.cell2cell(3, i), nw = g.cell2cell(4, i);
    wf(1, i) = g.dy(i) / (g.dy(nn) + g.dy(i));
    wf(2, i) = g.dx(i) / (g.dx(ne) + g.dx(i));
    wf(3, i) = g.dy(i) / (g.dy(ns) + g.dy(i));
    wf(4, i) = g.dx(i) / (g.dx(nw) + g.dx(i));
  }

  // Joint cells: the extent across the face is dx on east and west faces, dy otherwise.
  for (int m = 1; m <= g.ncelljoint; ++m) {
    const int i = g.geom_idjoint(m);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(k, i);
      const int code = g.geom_idir(k, i);
      const Array1<real>& s = (code == 2 || code == 4) ? g.dx : g.dy;
      wf(k, i) = s(i) / (s(nb) + s(i));
    }
  }

  // Polygonal cells: the normal distances a and b of the two centres from the face; the twin
  // face of the neighbour gets the complement so both sides interpolate to the same value.
  for (int i = 1; i <= g.ncellpoly; ++i)
    for (int m = 1; m <= g.geom_nfuniq(i); ++m) {
      const int k = g.geom_kfuniq(m, i);
      const int nb = g.cell2cell(k, i);
      const int kb = g.geom_kback(k, i);
      const real a = std::sqrt(g.rnx(k, i) * g.rnx(k, i) + g.rny(k, i) * g.rny(k, i));
      const real b = std::sqrt(g.rnx(kb, nb) * g.rnx(kb, nb) + g.rny(kb, nb) * g.rny(kb, nb));
      wf(k, i) = a / (a + b);
      wf(kb, nb) = 1.0f - wf(k, i);
    }
}

namespace {

real bounded(real v, real a, real b) { return std::min(std::max(v, std::min(a, b)), std::max(a, b)); }

// The first pass over the owned faces for one scheme, chosen once outside the loop.
template <int Scheme>
void face_pass(const Array1<real>& phi, View1<const int> iwet, Array2<real>& phik, const Array1<real>* dphix,
               const Array1<real>* dphiy, int first, int last) {
  // Light views of the grid, held by the loop itself, where no store to phik can change them.
  // The face arrays, all of the shape (nmaxfaces, ncellsD), through one column offset per cell.
  const GridVars& g = grid;
  const int ncells = g.ncells, nf = g.nmaxfaces, nd = g.ncellsD;
  const View1<const int> nfuniq = g.geom_nfuniq;
  const int* const kfuniq = face_array_base(View2<const int>(g.geom_kfuniq), nf, nd);
  const int* const cell2cell = face_array_base(View2<const int>(g.cell2cell), nf, nd);
  const FaceIntView kbv = g.geom_kback;  // face seen back: one column may serve every cell
  const int* const kback = face_table_base(kbv, nf, nd);
  const std::ptrdiff_t kbs = kbv.active_stride();
  const real* const wf = face_array_base(View2<const real>(interp.wf), nf, nd);
  const View1<const real> phiv = phi;
  // The face values, whatever their first extent (at least the faces of every cell and ghost).
  const View2<real> pw = phik;
  detail::check_index(2, nd, pw.lbound(2), pw.ubound(2));
  detail::check_index(1, nf, pw.lbound(1), pw.ubound(1));
  const std::ptrdiff_t np = pw.size(1), lo1 = pw.lbound(1), lo2 = pw.lbound(2);
  real* const phiw = pw.data();  // entry (k,i) at (i - lo2) np + k - lo1
  // The cell's own value and wet flag are read once per cell; each face value is then chosen
  // among the scheme's candidates by selects rather than branches, the arithmetic of each
  // candidate being the same as if it alone were formed.
  detail::check_index(1, first, 1, std::max(first, 1));
  detail::check_index(1, last, 0, ncells);
  for (int i = first; i <= last; ++i) {
    const std::ptrdiff_t ci = static_cast<std::ptrdiff_t>(i - 1) * nf;
    const int nu = nfuniq(i);
    const real pi = phiv(i);
    [[maybe_unused]] const bool wi = Scheme != kInterpLinear && iwet(i) == 1;
    real* const own = phiw + (i - lo2) * np;
    for (int m = 0; m < nu; ++m) {
      const int k = kfuniq[ci + m];
      const int nb = cell2cell[ci + k - 1];
      const int kb = kback[static_cast<std::ptrdiff_t>(i - 1) * kbs + k - 1];
      const real w = wf[ci + k - 1];
      const real pn = phiv(nb);
      const real lin = (1.0f - w) * pi + w * pn;
      real v = lin;
      if constexpr (Scheme != kInterpLinear) {
        const int in = iwet(nb);
        const bool wn = in == 1;
        if constexpr (Scheme == kInterpWetSide) {
          const real mean = 0.5f * (pi + pn);
          const real wet_side = wi ? pi : pn;
          v = wi == wn ? (wi ? lin : mean) : wet_side;
        } else if constexpr (Scheme == kInterpDryGhost) {
          v = nb > ncells && in == 0 ? pi : lin;
        } else if constexpr (Scheme == kInterpWetOnly) {
          v = wi && wn ? lin : 0.0f;
        } else {  // extrapolated from both centres
          const Array1<real>& gx = *dphix;
          const Array1<real>& gy = *dphiy;
          const real ei = pi + gx(i) * g.rx(k, i) + gy(i) * g.ry(k, i);
          const real en = pn + gx(nb) * g.rx(kb, nb) + gy(nb) * g.ry(kb, nb);
          if (wi && wn) v = bounded((1.0f - w) * ei + w * en, pi, pn);
          else if (wi) v = ei;
          else if (wn) v = en;
          else v = 0.5f * (pi + pn);
        }
      }
      own[k - lo1] = v;
      phiw[(nb - lo2) * np + kb - lo1] = v;
    }
  }
}

// Skewness correction of joint and polygonal cells: the face value moved from the foot points
// of the two centres to the face centre along the face, with the cell gradients.
void skew_pass(const Array1<real>& phi, View1<const int> iwet, Array2<real>& phik, const Array1<real>& gx,
               const Array1<real>& gy) {
  const GridVars& g = grid;
  const Array2<real>& wf = interp.wf;
  for (int mj = 1; mj <= g.ncelljoint; ++mj) {
    const int i = g.geom_idjoint(mj);
    for (int m = 1; m <= g.geom_nfuniq(i); ++m) {
      const int k = g.geom_kfuniq(m, i);
      const int nb = g.cell2cell(k, i);
      const int kb = g.geom_kback(k, i);
      const real w = wf(k, i);
      real f = phik(k, i);
      // East and west faces are offset along y, north and south faces along x.
      if (std::fabs(g.fnx(k, i)) > 0.999f)
        f += (1.0f - w) * gy(i) * g.rpy(k, i) + w * gy(nb) * g.rpy(kb, nb);
      else
        f += (1.0f - w) * gx(i) * g.rpx(k, i) + w * gx(nb) * g.rpx(kb, nb);
      f = bounded(f, phi(i), phi(nb));
      phik(k, i) = f;
      phik(kb, nb) = f;
    }
  }
  for (int i = 1; i <= g.ncellpoly; ++i)
    for (int m = 1; m <= g.geom_nfuniq(i); ++m) {
      const int k = g.geom_kfuniq(m, i);
      const int nb = g.cell2cell(k, i);
      const int kb = g.geom_kback(k, i);
      const real w = wf(k, i);
      const bool wi = iwet(i) == 1, wn = iwet(nb) == 1;
      real f = phik(k, i);
      if (wi && wn) {
        f += (1.0f - w) * (gx(i) * g.rpx(k, i) + gy(i) * g.rpy(k, i)) +
             w * (gx(nb) * g.rpx(kb, nb) + gy(nb) * g.rpy(kb, nb));
        f = bounded(f, phi(i), phi(nb));
      } else if (wi) {
        f += gx(i) * g.rx(k, i) + gy(i) * g.ry(k, i);
      } else if (wn) {
        f += gx(nb) * g.rx(kb, nb) + gy(nb) * g.ry(kb, nb);
      }
      phik(k, i) = f;
      phik(kb, nb) = f;
    }
}

}  // namespace

void interp_cell2face(const Array1<real>& phi, int scheme, View1<const int> iwet, bool skew_corr, Array2<real>& phik,
                      const Array1<real>* dphix, const Array1<real>* dphiy) {
  const bool gradients = dphix != nullptr && dphiy != nullptr;
  const int n = grid.ncells;
  switch (scheme) {
    case kInterpLinear: face_pass<kInterpLinear>(phi, iwet, phik, dphix, dphiy, 1, n); break;
    case kInterpWetSide: face_pass<kInterpWetSide>(phi, iwet, phik, dphix, dphiy, 1, n); break;
    case kInterpDryGhost: face_pass<kInterpDryGhost>(phi, iwet, phik, dphix, dphiy, 1, n); break;
    case kInterpWetOnly: face_pass<kInterpWetOnly>(phi, iwet, phik, dphix, dphiy, 1, n); break;
    case kInterpExtrapolated:
      // The extrapolation to the face needs the gradients of both cells.
      if (!gradients)
        diag_print_error("Problem interpolating cell values to faces", "  Scheme -1 needs the cell gradients");
      face_pass<kInterpExtrapolated>(phi, iwet, phik, dphix, dphiy, 1, n);
      break;
    default:
      diag_print_error("Problem interpolating cell values to faces", "  Unknown scheme: " + free_int(scheme));
  }
  if (skew_corr && gradients) skew_pass(phi, iwet, phik, *dphix, *dphiy);
}

void interp_cell2face_wet_side_cells(const Array1<real>& phi, View1<const int> iwet, Array2<real>& phik, int first,
                                     int last) {
  face_pass<kInterpWetSide>(phi, iwet, phik, nullptr, nullptr, first, last);
}

void interp_idw_weights(int n, const Array1<int>& cnt, int maxnb, const Array2<int>& list, int nlimit,
                        const Array1<real>& val, Array2<real>& w) {
  for (int e = 1; e <= n; ++e) {
    real sum = 0.0f;
    for (int j = 1; j <= maxnb; ++j) w(j, e) = 0.0f;
    for (int j = 1; j <= cnt(e); ++j) {
      const int c = list(j, e);
      if (c >= 1 && c <= nlimit) {
        w(j, e) = 1.0f / val(c);
        sum += w(j, e);
      }
    }
    // An entity with no cell within the limit (a node touched by ghost cells only) keeps zero
    // weights rather than dividing by a zero sum.
    if (sum > 0.0f)
      for (int j = 1; j <= maxnb; ++j) w(j, e) /= sum;
  }
}

}  // namespace tav
