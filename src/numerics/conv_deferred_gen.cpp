// Deferred corrections and skewness correction on general grids: simple and joint cells of
// Cartesian and telescoping grids through their x and y face lists, polygonal cells of
// unstructured grids through their unique faces.
#include <cmath>

#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/conv_deferred.hpp"

namespace tav {

namespace {

enum class Kind { kSkew, kHlpa, kNvd };  // skewness alone, or with the HLPA or NVD face value
enum class Dir { kX, kY, kPoly };        // face crossed moving in x, in y, or a polygon face

// One transported component: field, gradient, the source it corrects and its face work array.
struct GenComp {
  View1<const real> phi;  // unused by the skewness-only routines
  View1<const real> gx, gy;
  View1<real> src;
  View2<real> wrk;
};

template <Kind kKind, int NC>
class GenFaces {
 public:
  GenFaces(const ConvFlow& fl, const GenComp (&c)[NC], NvdFn lim, bool skip_boundary_poly)
      : c_(c), lim_(lim), skip_bpoly_(skip_boundary_poly), ncells_(grid.ncells), iwet_(fl.iwet),
        flux_(fl.flux), acoef_(fl.acoef), ncface_(grid.ncface), c2c_(grid.cell2cell), kback_(grid.geom_kback),
        dx_(grid.dx), dy_(grid.dy), rpx_(grid.rpx), rpy_(grid.rpy), wfx_(grid.geom_wfx), wfy_(grid.geom_wfy),
        wf_(interp.wf) {}

  void run() {
    const GridVars& g = grid;
    constexpr bool kAll = kKind != Kind::kSkew;  // high-order routines treat every active cell
    auto cells = [&](auto&& fn) {
      if constexpr (kAll)
        for (int m = 1; m <= g.ncellsimple; ++m) fn(g.geom_idsimple(m), false);
      for (int m = 1; m <= g.ncelljoint; ++m) fn(g.geom_idjoint(m), true);
      for (int i = 1; i <= g.ncellpoly; ++i) fn(i, true);
    };
    cells([&](int i, bool) {
      for (int n = 0; n < NC; ++n)
        for (int k = 1; k <= ncface_(i); ++k) c_[n].wrk(k, i) = 0.0f;
    });
    geom_axis_faces();
    View1<const int> nx(g.geom_nxface), ny(g.geom_nyface), nf(g.geom_nfuniq);
    View2<const int> kx(g.geom_kxface), ky(g.geom_kyface), kf(g.geom_kfuniq);
    if constexpr (kAll)
      for (int m = 1; m <= g.ncellsimple; ++m) {
        const int i = g.geom_idsimple(m);
        if (iwet_(i) == 0) continue;
        for (int j = 1; j <= nx(i); ++j) face<Dir::kX, false>(i, kx(j, i));
        for (int j = 1; j <= ny(i); ++j) face<Dir::kY, false>(i, ky(j, i));
      }
    for (int m = 1; m <= g.ncelljoint; ++m) {
      const int i = g.geom_idjoint(m);
      if (iwet_(i) == 0) continue;
      for (int j = 1; j <= nx(i); ++j) face<Dir::kX, true>(i, kx(j, i));
      for (int j = 1; j <= ny(i); ++j) face<Dir::kY, true>(i, ky(j, i));
    }
    for (int i = 1; i <= g.ncellpoly; ++i) {
      if (iwet_(i) == 0 || (skip_bpoly_ && on_boundary(i))) continue;
      for (int j = 1; j <= nf(i); ++j) face<Dir::kPoly, true>(i, kf(j, i));
    }
    cells([&](int i, bool) {
      for (int n = 0; n < NC; ++n) {
        real s = 0.0f;
        for (int k = 1; k <= ncface_(i); ++k) s += c_[n].wrk(k, i);
        c_[n].src(i) -= s;
      }
    });
  }

 private:
  // A cell with a ghost neighbour lies on the open or closed boundary of the grid.
  bool on_boundary(int i) const {
    for (int k = 1; k <= ncface_(i); ++k)
      if (c2c_(k, i) > ncells_) return true;
    return false;
  }

  template <Dir kDir, bool kSkewed>
  void face(int i, int k) {
    const int nb = c2c_(k, i);
    if (nb > ncells_ || iwet_(nb) == 0) return;
    if constexpr (kDir == Dir::kPoly)
      if (skip_bpoly_ && on_boundary(nb)) return;
    const int kb = kback_(k, i);
    const real f = flux_(k, i), a = acoef_(k, i);

    // Joint cells: where a large cell meets two small ones the face centre lies off the large
    // cell's centre line, by its tangential offset (rpy on x faces, rpx on y faces). That
    // offset belongs to the cell that is wider across the face; the small cell's face spans its
    // whole side, so its own value already sits on the face-normal line through the face centre.
    int owner = 0;  // 0 no offset, 1 cell i, 2 the neighbour
    real rp = 0.0f;
    if constexpr (kSkewed && kDir != Dir::kPoly) {
      const FaceView& rpt = kDir == Dir::kX ? rpy_ : rpx_;
      const View1<const real>& ext = kDir == Dir::kX ? dy_ : dx_;
      if (ext(i) > ext(nb) && std::fabs(rpt(k, i)) > 1e-6f) {
        owner = 1;
        rp = rpt(k, i);
      } else if (ext(nb) > ext(i) && std::fabs(rpt(kb, nb)) > 1e-6f) {
        owner = 2;
        rp = rpt(kb, nb);
      }
    }
    const bool up_i = f > 0.0f;  // a zero flux makes the neighbour upwind (and corrects 0)
    const int ic = up_i ? i : nb;
    const int kc = up_i ? k : kb;

    for (int n = 0; n < NC; ++n) {
      const GenComp& c = c_[n];
      // Skewness part S: the change of the face's outflow from cell i when both cell values are
      // taken on the face-normal line through the face centre, with the assembled coefficients
      // (the cell's own value counts with a + f, the neighbour's with a).
      real s = 0.0f, pi = 0.0f, pnb = 0.0f;
      if constexpr (kKind != Kind::kSkew) {
        pi = c.phi(i);
        pnb = c.phi(nb);
      }
      if constexpr (kDir == Dir::kPoly) {
        const real ci = c.gx(i) * rpx_(k, i) + c.gy(i) * rpy_(k, i);
        const real cnb = c.gx(nb) * rpx_(kb, nb) + c.gy(nb) * rpy_(kb, nb);
        s = (a + f) * ci - a * cnb;
        pi += ci;
        pnb += cnb;
      } else if constexpr (kSkewed) {
        const View1<const real>& gt = kDir == Dir::kX ? c.gy : c.gx;
        if (owner == 1) {
          const real ci = gt(i) * rp;
          s = (a + f) * ci;
          pi += ci;
        } else if (owner == 2) {
          const real cnb = gt(nb) * rp;
          s = -a * cnb;
          pnb += cnb;
        }
      }
      real h = 0.0f;
      if constexpr (kKind != Kind::kSkew) {
        const real pc = up_i ? pi : pnb, pd = up_i ? pnb : pi;
        // Gradient of the upwind cell over the normal distance of the two centres: the
        // far-upwind value is pd - 2 G, so phit = 1 - (pd - pc) / (2 G).
        real gp;
        if constexpr (kDir == Dir::kX)
          gp = c.gx(ic) * wfx_(kc, ic);
        else if constexpr (kDir == Dir::kY)
          gp = c.gy(ic) * wfy_(kc, ic);
        else
          gp = c.gx(ic) * wfx_(kc, ic) + c.gy(ic) * wfy_(kc, ic);
        if (std::fabs(gp) > 1e-10f) {
          const real phit = 1.0f - (pd - pc) / (2.0f * gp);
          if (phit > 0.0f && phit < 1.0f) {
            if constexpr (kKind == Kind::kHlpa) {
              h = f * (pd - pc) * phit;
            } else {
              const real w = wf_(k, i);
              h = lim_(phit) * (w * pnb + (1.0f - w) * pi - pc) * f;
            }
          }
        }
      }
      const real t = s + h;
      c.wrk(k, i) = t;
      c.wrk(kb, nb) = -t;
    }
  }

  const GenComp (&c_)[NC];
  NvdFn lim_;
  bool skip_bpoly_;
  int ncells_;
  View1<const int> iwet_;
  View2<const real> flux_, acoef_;
  View1<const int> ncface_;
  View2<const int> c2c_;
  FaceIntView kback_;
  View1<const real> dx_, dy_;
  FaceView rpx_, rpy_, wfx_, wfy_, wf_;
};

template <Kind kKind>
void gen_scal(const ConvFlow& fl, NvdFn lim, View1<const real> phi, View1<const real> gx, View1<const real> gy,
              View1<real> su) {
  if (grid.ncells < 1) return;
  conv_work_fit(conv.work.wrk1);
  const GenComp c[1] = {{phi, gx, gy, su, conv.work.wrk1}};
  GenFaces<kKind, 1>(fl, c, lim, false).run();
}

template <Kind kKind>
void gen_vec(const ConvFlow& fl, NvdFn lim, View1<const real> u, View1<const real> v, View1<const real> dux,
             View1<const real> duy, View1<const real> dvx, View1<const real> dvy, View1<real> su, View1<real> sv,
             bool skip_boundary_poly) {
  if (grid.ncells < 1) return;
  conv_work_fit(conv.work.wrk1);
  conv_work_fit(conv.work.wrk2);
  const GenComp c[2] = {{u, dux, duy, su, conv.work.wrk1}, {v, dvx, dvy, sv, conv.work.wrk2}};
  GenFaces<kKind, 2>(fl, c, lim, skip_boundary_poly).run();
}

}  // namespace

void conv_hlpa_scal(const ConvFlow& fl, View1<const real> phi, View1<const real> dphix, View1<const real> dphiy,
                    View1<real> su) {
  gen_scal<Kind::kHlpa>(fl, nullptr, phi, dphix, dphiy, su);
}

void conv_nvd_scal(const ConvFlow& fl, NvdFn limiter, View1<const real> phi, View1<const real> dphix,
                   View1<const real> dphiy, View1<real> su) {
  gen_scal<Kind::kNvd>(fl, limiter, phi, dphix, dphiy, su);
}

void conv_hlpa_vec(const ConvFlow& fl, View1<const real> u, View1<const real> v, View1<const real> dux,
                   View1<const real> duy, View1<const real> dvx, View1<const real> dvy, View1<real> su,
                   View1<real> sv) {
  gen_vec<Kind::kHlpa>(fl, nullptr, u, v, dux, duy, dvx, dvy, su, sv, false);
}

void conv_nvd_vec(const ConvFlow& fl, NvdFn limiter, View1<const real> u, View1<const real> v,
                  View1<const real> dux, View1<const real> duy, View1<const real> dvx, View1<const real> dvy,
                  View1<real> su, View1<real> sv) {
  gen_vec<Kind::kNvd>(fl, limiter, u, v, dux, duy, dvx, dvy, su, sv, false);
}

void conv_skew_scal(const ConvFlow& fl, View1<const real> dphix, View1<const real> dphiy, View1<real> su) {
  gen_scal<Kind::kSkew>(fl, nullptr, View1<const real>(), dphix, dphiy, su);
}

void conv_skew_vec(const ConvFlow& fl, View1<const real> dux, View1<const real> duy, View1<const real> dvx,
                   View1<const real> dvy, View1<real> su, View1<real> sv) {
  gen_vec<Kind::kSkew>(fl, nullptr, View1<const real>(), View1<const real>(), dux, duy, dvx, dvy, su, sv, true);
}

}  // namespace tav
