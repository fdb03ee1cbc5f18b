#include "grid/geom_cartesian.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

constexpr real kHuge = 3.4028235e38f;

std::string cell_label(int c) {
  if (c > grid.ncells) return "ghost cell " + free_int(c);
  return free_int(grid.idfull(c));
}

// The face quantities of a Cartesian or telescoping cell, in the order of FaceQty.
enum FaceQtyIndex { kDs, kDcc, kFnx, kFny, kDn, kRx, kRy, kRnx, kRny, kRpx, kRpy, kDsx, kDsy, kDsxy, kWfx, kWfy,
                    kNumFaceQty };
using FaceQty = std::array<real, kNumFaceQty>;

// Face length: the shorter extent of the two cells along the face.
real face_length(int k, int i) {
  const int nb = grid.cell2cell(k, i);
  const int code = grid.geom_idir(k, i);
  if (code == 1 || code == 3) return std::min(grid.dx(i), grid.dx(nb));
  if (code == 2 || code == 4) return std::min(grid.dy(i), grid.dy(nb));
  return 0.0f;
}

// Every quantity of face k of active cell i; zeros beyond the cell's faces. The centre-to-face
// vector reaches half the cell's extent along the normal and the neighbour's centre across it.
FaceQty face_values(int k, int i) {
  FaceQty v{};
  if (k > grid.ncface(i)) return v;
  const int nb = grid.cell2cell(k, i);
  real fx = 0, fy = 0, d = 0, rxv = 0, ryv = 0;
  switch (grid.geom_idir(k, i)) {
    case 1: fx = 0; fy = 1; d = std::fabs(grid.y(nb) - grid.y(i)); rxv = grid.x(nb) - grid.x(i); ryv = 0.5f * grid.dy(i); break;
    case 2: fx = 1; fy = 0; d = std::fabs(grid.x(nb) - grid.x(i)); rxv = 0.5f * grid.dx(i); ryv = grid.y(nb) - grid.y(i); break;
    case 3: fx = 0; fy = -1; d = std::fabs(grid.y(nb) - grid.y(i)); rxv = grid.x(nb) - grid.x(i); ryv = -0.5f * grid.dy(i); break;
    case 4: fx = -1; fy = 0; d = std::fabs(grid.x(nb) - grid.x(i)); rxv = -0.5f * grid.dx(i); ryv = grid.y(nb) - grid.y(i); break;
    default: break;
  }
  const real s = face_length(k, i);
  const real ddx = grid.x(i) - grid.x(nb), ddy = grid.y(i) - grid.y(nb);
  v[kDs] = s;
  v[kDcc] = std::sqrt(ddx * ddx + ddy * ddy);
  v[kFnx] = fx;
  v[kFny] = fy;
  v[kDn] = d;
  v[kRx] = rxv;
  v[kRy] = ryv;
  v[kRnx] = std::fabs(rxv) * fx;
  v[kRny] = std::fabs(ryv) * fy;
  v[kWfx] = fx * d;
  v[kWfy] = fy * d;
  v[kDsx] = fx * s;
  v[kDsy] = fy * s;
  v[kDsxy] = s / d;
  v[kRpx] = rxv - v[kRnx];
  v[kRpy] = ryv - v[kRny];
  return v;
}

void area_stats() {
  const int n = grid.ncells;
  grid.areap.resize(grid.ncellsD);
  for (int i = 1; i <= grid.ncellsD; ++i) grid.areap(i) = grid.dx(i) * grid.dy(i);
  real sum = 0.0f;
  grid.geom_area_min = kHuge;
  grid.geom_area_max = -kHuge;
  for (int i = 1; i <= n; ++i) {
    sum += grid.areap(i);
    grid.geom_area_min = std::min(grid.geom_area_min, grid.areap(i));
    grid.geom_area_max = std::max(grid.geom_area_max, grid.areap(i));
  }
  // A grid without active cells has no mean area; keep it at zero instead of dividing by zero.
  grid.geom_area_mean = n > 0 ? sum / static_cast<real>(n) : 0.0f;
}

void backward_faces() {
  grid.geom_kback.resize(grid.nmaxfaces, grid.ncellsD);
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      int nb = grid.cell2cell(k, i);
      int back = 0;
      if (nb > grid.ncells) {
        back = grid_opposite_side(grid.geom_idir(k, i));
      } else if (nb >= 1) {
        for (int m = 1; m <= grid.ncface(nb); ++m)
          if (grid.cell2cell(m, nb) == i) back = m;
      }
      if (back == 0) diag_print_error("Problem is calculating backwards cell to cell connectivity");
      grid.geom_kback(k, i) = back;
    }
}

// Every face length must be positive; the lengths themselves are kept with the other face
// quantities by face_vectors.
void face_lengths() {
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      int nb = grid.cell2cell(k, i);
      if (!(face_length(k, i) >= 1e-20f))
        diag_print_error("Problem in calculating cell face length at: ", "  Cell: " + cell_label(i),
                         "  Face: " + free_int(k), "  Neighbor: " + cell_label(nb));
    }
}

// Regular cells and cells beside a refinement junction, where the extents of two neighbours
// along their common face differ by more than 20 %.
void cell_classes() {
  Array1<int> joint(grid.ncellsD);
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      int nb = grid.cell2cell(k, i);
      if (nb > grid.ncells) continue;
      int code = grid.geom_idir(k, i);
      real r = (code == 2 || code == 4) ? grid.dy(i) / grid.dy(nb) : grid.dx(i) / grid.dx(nb);
      if (r > 1.2f || r < 0.8f) {
        joint(i) = 1;
        joint(nb) = 1;
      }
    }
  int nj = 0;
  for (int i = 1; i <= grid.ncells; ++i) nj += joint(i);
  grid.ncelljoint = nj;
  grid.ncellsimple = grid.ncells - nj;
  grid.geom_idsimple.resize(grid.ncellsimple);
  grid.geom_idjoint.resize(grid.ncelljoint);
  int ns = 0, nk = 0;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (joint(i)) {
      if (nk < grid.ncelljoint) grid.geom_idjoint(++nk) = i;
    } else {
      if (ns < grid.ncellsimple) grid.geom_idsimple(++ns) = i;
    }
  }
  if (ns + nk != grid.ncells || ns != grid.ncellsimple || nk != grid.ncelljoint)
    diag_print_error("Problem simple and joint cells", "  Simple cells: " + free_int(grid.ncellsimple),
                     "  Joint cells: " + free_int(grid.ncelljoint), "  Total cells: " + free_int(grid.ncells));
}

// Every face is owned once: by the lower-numbered of two active cells, or by the active cell of
// a boundary face, so that a loop over owned faces visits each face of the grid once.
void face_ownership() {
  const int nf = grid.nmaxfaces, nc = grid.ncellsD, nsub = grid.nmaxsub;
  Array2<int> claimed(nf, nc);
  grid.geom_nfuniq.resize(nc);
  grid.geom_kfuniq.resize(nf, nc);
  // The lists by axis follow when a reader asks for them (geom_axis_faces); their length is
  // checked here, with the grid.
  for (Array1<int>* a : {&grid.geom_nxface, &grid.geom_nyface}) a->clear();
  for (Array2<int>* a : {&grid.geom_kxface, &grid.geom_kyface}) a->clear();
  grid.geom_axis_owed = true;
  for (int i = 1; i <= grid.ncells; ++i) {
    int nx = 0, ny = 0;
    for (int k = 1; k <= grid.ncface(i); ++k) {
      if (claimed(k, i)) continue;
      int nb = grid.cell2cell(k, i);
      claimed(k, i) = 1;
      claimed(grid.geom_kback(k, i), nb) = 1;
      grid.geom_kfuniq(++grid.geom_nfuniq(i), i) = k;
      int code = grid.geom_idir(k, i);
      bool along_x = code == 2 || code == 4;
      int& count = along_x ? nx : ny;
      if (count >= nsub)
        diag_print_error("Problem calculating face lists of cell: ", "  Cell: " + cell_label(i),
                         "  Faces along one axis exceed " + free_int(nsub));
      ++count;
    }
  }
}

void face_vectors() {
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      int nb = grid.cell2cell(k, i);
      if (grid.geom_idir(k, i) < 1 || grid.geom_idir(k, i) > 4)
        diag_print_error("Problem calculating unit vectors for Cartesian grid");
      // Coinciding centres along the normal would make ds/dn infinite.
      if (!(face_values(k, i)[kDn] >= 1e-20f))
        diag_print_error("Problem in calculating cell centre distance at: ", "  Cell: " + cell_label(i),
                         "  Face: " + free_int(k), "  Neighbor: " + cell_label(nb));
    }
  const int nf = grid.nmaxfaces, nc = grid.ncellsD, na = grid.ncells;
  FaceGeom* const dest[kNumFaceQty] = {&grid.ds,  &grid.geom_dcc, &grid.fnx, &grid.fny, &grid.dn,  &grid.rx,
                                       &grid.ry,  &grid.rnx,      &grid.rny, &grid.rpx, &grid.rpy, &grid.dsx,
                                       &grid.dsy, &grid.dsxy,     &grid.geom_wfx, &grid.geom_wfy};
  // A quantity whose bits are the same at face k of every active cell is kept once per face
  // position; the ghost columns stay zero.
  std::vector<FaceQty> ref(static_cast<std::size_t>(nf));
  if (na > 0)
    for (int k = 1; k <= nf; ++k) ref[k - 1] = face_values(k, 1);
  std::array<bool, kNumFaceQty> same;
  same.fill(na > 0);
  for (int i = 2; i <= na; ++i)
    for (int k = 1; k <= nf; ++k) {
      const FaceQty v = face_values(k, i);
      for (int q = 0; q < kNumFaceQty; ++q)
        if (std::bit_cast<std::uint32_t>(v[q]) != std::bit_cast<std::uint32_t>(ref[k - 1][q])) same[q] = false;
    }
  const std::vector<real> zeros(static_cast<std::size_t>(nf) * static_cast<std::size_t>(nc - na + 1), 0.0f);
  std::vector<real> col(static_cast<std::size_t>(nf));
  bool any_full = false;
  for (int q = 0; q < kNumFaceQty; ++q) {
    if (same[q]) {
      for (int k = 1; k <= nf; ++k) col[k - 1] = ref[k - 1][q];
      dest[q]->set_compressed(nf, nc, na, col.data(), zeros.data());
    } else {
      dest[q]->resize(nf, nc);
      any_full = true;
    }
  }
  if (!any_full) return;
  for (int i = 1; i <= na; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const FaceQty v = face_values(k, i);
      for (int q = 0; q < kNumFaceQty; ++q)
        if (!same[q]) dest[q]->store(k, i) = v[q];
    }
}

void projection_labels() {
  const ProjRec& p = grid.settings.proj;
  grid.settings.hproj_label = "\"" + std::string(proj_datum_name(p.hdatum)) + ", " + std::string(proj_name(p.hproj)) +
                     ", ZONE " + fmt_i(p.hzone, 4) + ", " + std::string(proj_unit_name(p.hunits)) + "\"";
  grid.settings.vproj_label =
      "\"" + std::string(proj_vdatum_name(p.vdatum)) + ", " + std::string(proj_vunit_name(p.vunits)) + "\"";
}

}  // namespace

void geom_cartesian() {
  if (grid.settings.proj.hunits != 2) diag_print_error("Input horizontal units must be meters");
  grid_check_connectivity(grid.settings.type == 1 ? rtrim(grid.settings.tel_file) : rtrim(grid.settings.file));
  area_stats();
  backward_faces();
  face_lengths();
  cell_classes();
  face_ownership();
  face_vectors();
  projection_labels();
  grid.state.dzbx.resize(grid.ncellsD);
  grid.state.dzby.resize(grid.ncellsD);
  // Every cell of a Cartesian grid has its faces in the order north, east, south, west: the
  // sides, and the faces seen back (the opposite sides), are then kept once for all active cells.
  grid.geom_idir.compress_uniform(grid.ncells);
  grid.geom_kback.compress_uniform(grid.ncells);
}

// A face is aligned when the neighbour's centre lies straight across it (no tangential offset).
// For an aligned face whose twin is aligned too, the first aligned face on the opposite side
// names the upwind/downwind partner that the convection schemes use.
int GridVars::FaceAux::operator()(int i, int k) const {
  detail::check_index(1, i, 1, grid.ncellsD);
  detail::check_index(2, k, 1, grid.nmaxfaces);
  if (i > grid.ncells || k > grid.ncface(i)) return 0;
  auto aligned = [](int f, int c) { return std::fabs(grid.rpx(f, c)) + std::fabs(grid.rpy(f, c)) <= 1e-6f; };
  auto aligned_twin = [&](int f, int c) {
    const int nb = grid.cell2cell(f, c);
    return nb >= 1 && aligned(f, c) && aligned(grid.geom_kback(f, c), nb);
  };
  if (!aligned_twin(k, i)) return 0;
  const int code = grid.geom_idir(k, i);
  for (int m = 1; m <= grid.ncface(i); ++m) {
    const int side = grid.geom_idir(m, i);
    if (m == k || side < 1 || side > 4) continue;
    if (grid.geom_oppface(side) != code) continue;
    if (!aligned_twin(m, i)) continue;
    return grid.cell2cell(m, i);
  }
  return 0;
}

void grid_global_centres() {
  const int nd = grid.ncellsD;
  if (grid.xglob.allocated() || grid.settings.type == 2 || nd < 1 || grid.x.size() < nd || grid.y.size() < nd) return;
  grid.xglob.resize(nd);
  grid.yglob.resize(nd);
  // The local frame turned by the grid angle about the origin, then moved to it.
  const real a = grid.settings.angle * 0.017453292f;
  const real ca = std::cos(a), sa = std::sin(a);
  for (int i = 1; i <= nd; ++i) {
    grid.xglob(i) = grid.settings.x0 + grid.x(i) * ca - grid.y(i) * sa;
    grid.yglob(i) = grid.settings.y0 + grid.x(i) * sa + grid.y(i) * ca;
  }
}

void geom_axis_faces() {
  if (!grid.geom_axis_owed || grid.geom_kxface.allocated()) return;
  const int nc = grid.ncellsD, nsub = grid.nmaxsub;
  grid.geom_nxface.resize(nc);
  grid.geom_nyface.resize(nc);
  grid.geom_kxface.resize(nsub, nc);
  grid.geom_kyface.resize(nsub, nc);
  for (int i = 1; i <= grid.ncells; ++i)
    for (int m = 1; m <= grid.geom_nfuniq(i); ++m) {
      const int k = grid.geom_kfuniq(m, i);
      const int code = grid.geom_idir(k, i);
      const bool along_x = code == 2 || code == 4;
      int& count = along_x ? grid.geom_nxface(i) : grid.geom_nyface(i);
      (along_x ? grid.geom_kxface : grid.geom_kyface)(++count, i) = k;
    }
}

}  // namespace tav
