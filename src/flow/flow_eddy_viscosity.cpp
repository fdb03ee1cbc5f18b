#include "flow/flow_eddy_viscosity.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "boundary/bnd_ghost.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_cell_blocks.hpp"
#include "flow/flow_face_runs.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "structures/struct_terms.hpp"
#include "structures/struct_vars.hpp"
#include "input/interp_face.hpp"
#include "input/interp_vars.hpp"

namespace tav {

namespace {

// Viscosity of a dry cell under the shear models [m^2/s].
constexpr real kVisDry = 1.0e-6f;

// Wave bottom-shear and breaking terms of cell i.
template <bool Waves>
real wave_terms(const EddyCellIn& in, int i) {
  if constexpr (Waves)
    return in.cw * in.whgt(i) * in.worb(i) +
           in.cbr * in.h(i) * std::pow(std::max(in.wdiss(i), 1e-15f) / in.rhow, 0.33333f);
  else
    return 0.0f;
}

// Magnitude of the horizontal strain rate of cell i [1/s]; Given: as the gradient walk formed it.
template <bool Given>
real shear_rate(const EddyCellIn& in, int i) {
  if constexpr (Given) return in.shear(i);
  else return eddy_strain_rate(in.dux(i), in.duy(i), in.dvx(i), in.dvy(i));
}

template <int Model, bool Waves, bool Given = false>
void cell_values(const EddyCellIn& in_, View1<real> vis) {
  // The views are copied into the loop's own frame, where no store to vis can change them.
  const EddyCellIn in = in_;
  for (int i = 1; i <= in.n; ++i) {
    if constexpr (Model == kTurbFalconer) {
      // Falconer (1980): bottom-generated turbulence from the drag and the current.
      vis(i) = std::min(in.c0 + in.cb * in.cd(i) * in.uv(i) * in.h(i) + wave_terms<Waves>(in, i), in.vmax);
    } else if constexpr (Model == kTurbParabolic) {
      // Depth mean of the parabolic profile of a log-law layer, cb ~ kappa/6.
      vis(i) = std::min(in.c0 + in.cb * in.ustar(i) * in.h(i) + wave_terms<Waves>(in, i), in.vmax);
    } else {
      // Without the wave terms (a power) every cell is formed and a dry one then takes the dry
      // value: a loop without branches.
      const bool wet = in.iwet(i) == 1;
      if constexpr (Waves) {
        if (!wet) {
          vis(i) = kVisDry;
          continue;
        }
      }
      const real bot = in.cb * in.ustar(i) * in.h(i);
      const real S = shear_rate<Given>(in, i);
      real v = 0.0f;
      if constexpr (Model == kTurbSubgridWu) {
        // Wu (2007): bottom shear and Smagorinsky (1963) parts in quadrature.
        v = std::sqrt(bot * bot + in.smag2 * S * S);
      } else if constexpr (Model == kTurbMixingLength) {
        // Mixing length limited by the distance to the nearest wall and by the depth.
        const real lm = 0.41f * std::min(in.walldist(i), in.ch * in.h(i));
        v = std::sqrt(bot * bot + lm * lm * lm * lm * S * S);
      } else {
        v = bot + in.smag * S;
      }
      const real vw = std::min(in.c0 + v + wave_terms<Waves>(in, i), in.vmax);
      vis(i) = wet ? vw : kVisDry;
    }
  }
}

template <int Model>
void cell_values_waves(const EddyCellIn& in, View1<real> vis) {
  const bool given = in.shear.size() > 0;
  if (given && (in.shear.lbound() != 1 || in.shear.size() < in.n))
    throw std::logic_error("eddy viscosity strain rate of another size");
  if constexpr (eddy_reads_strain(Model)) {
    if (given) {
      if (in.waves) cell_values<Model, true, true>(in, vis);
      else cell_values<Model, false, true>(in, vis);
      return;
    }
  }
  if (in.waves) cell_values<Model, true>(in, vis);
  else cell_values<Model, false>(in, vis);
}

// Cartesian and telescoping grids: a wet cell beside a dry or ghost cell takes, and gives that
// cell, the mean excess viscosity of its neighbours on the opposite side, extrapolating the
// interior value to the wall. Cells and faces in ascending order, values updated in place.
// Most wet cells have only wet active neighbours and nothing to do. Where no active cell is dry
// (all_wet), a cell has something to do only beside a ghost: the neighbour columns of a few cells
// together are scanned for a ghost first, in a pass that reads no wet flag and runs side by side,
// and only where it finds one do its cells get the test below (an unused entry of a column can
// only send cells to that test).
// Given the cells with a face toward a ghost (beside, ascending, as ghost_side_cells lists them),
// an all-wet call walks that list instead of scanning the neighbour columns: the same cells in
// the same order, without streaming the neighbour table.
void wall_values_cartesian(int n, real c0, View1<const int> ncface, View2<const int> cell2cell,
                           FaceIntView idir, View1<const int> iwet, View1<real> vis, bool all_wet,
                           View1<const int> beside) {
  const std::ptrdiff_t stride = cell2cell.size(1);
  const int* const c2c = face_array_base(cell2cell, cell2cell.size(1), cell2cell.size(2));
  const int* const wet = iwet.data() + (1 - iwet.lbound());
  // Whether cell i has a neighbour that is dry or a ghost (the faces in one branch-free pass).
  auto edge_cell = [&](int i) {
    const int nf = ncface(i);
    const int* const nbs = c2c + static_cast<std::ptrdiff_t>(i - 1) * stride;
    bool edge = false;
    for (int k = 0; k < nf; ++k) edge |= (wet[nbs[k] - 1] == 0) | (nbs[k] > n);
    return edge;
  };
  auto walls = [&](int i) {
    const int nf = ncface(i);
    for (int k = 1; k <= nf; ++k) {
      const int nb = cell2cell(k, i);
      if (iwet(nb) != 0 && nb <= n) continue;
      const int opp = (idir(k, i) + 1) % 4 + 1;  // opposite side: N<->S, E<->W
      int m = 0;
      real s = 0.0f;
      for (int j = 1; j <= nf; ++j)
        if (idir(j, i) == opp) {
          ++m;
          s += vis(cell2cell(j, i)) - c0;
        }
      const real v = s / (static_cast<real>(m) + 1e-15f) + c0;
      vis(i) = v;
      vis(nb) = v;
    }
  };
  if (!all_wet) {
    for (int i = 1; i <= n; ++i)
      if (iwet(i) == 1 && edge_cell(i)) walls(i);
    return;
  }
  if (beside.data() != nullptr) {
    for (int j = 1; j <= beside.size(); ++j)
      if (edge_cell(beside(j))) walls(beside(j));
    return;
  }
  constexpr int kSeg = 8;  // cells whose neighbour columns are scanned together
  for (int i0 = 1; i0 <= n; i0 += kSeg) {
    const int m = std::min(kSeg, n - i0 + 1);
    const int* const col = c2c + static_cast<std::ptrdiff_t>(i0 - 1) * stride;
    int ghost = 0;
    if (stride == 4 && m == kSeg) {  // the common case, a fixed count the compiler unrolls
      for (int e = 0; e < 4 * kSeg; ++e) ghost |= static_cast<int>(col[e] > n);
    } else {
      for (std::ptrdiff_t e = 0; e < stride * m; ++e) ghost |= static_cast<int>(col[e] > n);
    }
    if (ghost == 0) continue;
    for (int i = i0; i < i0 + m; ++i)
      if (edge_cell(i)) walls(i);
  }
}

// True when every active cell is wet (a branch-free pass).
bool all_cells_wet(int n, View1<const int> iwet) {
  int dry = 0;
  for (int i = 1; i <= n; ++i) dry |= static_cast<int>(iwet(i) != 1);
  return dry == 0;
}

// The wet flags of cells 1..nd as bytes into kept, in the walk that finds whether every active
// cell (1..n) is wet (branch-free).
bool keep_flags_all_wet(int n, int nd, View1<const int> iwet, View1<std::uint8_t> kept) {
  detail::check_index(1, nd, iwet.lbound(), iwet.ubound());
  detail::check_index(1, nd, kept.lbound(), kept.ubound());
  const int* const w = iwet.data() - iwet.lbound();
  std::uint8_t* const k = kept.data() - kept.lbound();
  int dry = 0;
  for (int i = 1; i <= nd; ++i) {
    k[i] = static_cast<std::uint8_t>(w[i]);
    dry |= static_cast<int>(i <= n) & static_cast<int>(w[i] != 1);
  }
  return dry == 0;
}

// Face viscosity: the linear mean of the two cells' values where both are wet, none where either
// is dry (the wet-only rule of interp_cell2face, the same arithmetic). The cells of a face run
// reach their neighbours by stride, the others through the neighbour tables.
void face_values(View1<const FaceRun> runs, View1<const real> vis, View1<const int> iwet, View2<const real> wf,
                 View2<real> visk) {
  const GridVars& g = grid;
  face_runs_walk(runs, g.ncells, g.geom_nfuniq, g.geom_kfuniq, g.cell2cell, g.geom_kback,
                 [&](int i, int k, int nb, int kb) {
                   const real w = wf(k, i);
                   const real lin = (1.0f - w) * vis(i) + w * vis(nb);
                   const real v = (iwet(i) == 1) & (iwet(nb) == 1) ? lin : 0.0f;
                   visk(k, i) = v;
                   visk(kb, nb) = v;
                 });
}

// Unstructured grids: a dry or ghost neighbour of a wet cell takes the cell's viscosity.
void wall_values_general(int n, View1<const int> ncface, View2<const int> cell2cell, View1<const int> iwet,
                         View1<real> vis) {
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) != 1) continue;
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      if (iwet(nb) == 0 || nb > n) vis(nb) = vis(i);
    }
  }
}

// A wet cell with two or more dry neighbours (the list, ascending) takes the mean excess
// viscosity of its wet neighbours (c0 when none is wet).
void narrow_values(real c0, View1<const int> ncface, View2<const int> cell2cell, View1<const int> iwet,
                   const std::vector<int>& narrow, View1<real> vis) {
  for (const int i : narrow) {
    real s = 0.0f, w = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      s += static_cast<real>(iwet(nb)) * (vis(nb) - c0);
      w += static_cast<real>(iwet(nb));
    }
    vis(i) = s / (w + 1e-15f) + c0;
  }
}

void face_copy(int n, View1<const int> ncface, View2<const real> from, View2<real> to) {
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= ncface(i); ++k) to(k, i) = from(k, i);
}

}  // namespace

void eddy_cell_values(int model, const EddyCellIn& in, View1<real> vis) {
  switch (model) {
    case kTurbConstant:
      for (int i = 1; i <= in.n; ++i) vis(i) = in.c0;
      break;
    case kTurbFalconer: cell_values_waves<kTurbFalconer>(in, vis); break;
    case kTurbParabolic: cell_values_waves<kTurbParabolic>(in, vis); break;
    case kTurbSubgridWu: cell_values_waves<kTurbSubgridWu>(in, vis); break;
    case kTurbMixingLength: cell_values_waves<kTurbMixingLength>(in, vis); break;
    default: cell_values_waves<kTurbSubgrid>(in, vis); break;
  }
}

EddyCellIn eddy_cell_inputs() {
  const FlowVars& f = flow;
  const FlowVars::Settings& s = f.settings;
  EddyCellIn in;
  in.n = grid.ncells;
  in.c0 = s.visc_const;
  in.cb = s.visc_bot;
  in.smag = s.visc_smag;
  in.smag2 = s.visc_smag2;
  in.ch = s.visc_hor;
  in.vmax = s.visc_max;
  in.h = f.state.h;
  in.uv = f.work.uv;
  in.cd = fric.work.cfrict;
  in.ustar = fric.work.taubmax;
  in.walldist = f.work.walldist;
  in.dux = f.work.dux;
  in.duy = f.work.duy;
  in.dvx = f.work.dvx;
  in.dvy = f.work.dvy;
  in.iwet = f.state.iwet;
  return in;
}

Array1<int> ghost_side_cells(int ncells, View1<const int> ncface, View2<const int> cell2cell) {
  std::vector<int> list;
  for (int i = 1; i <= ncells; ++i) {
    bool ghost = false;
    for (int k = 1; k <= ncface(i); ++k) ghost |= cell2cell(k, i) > ncells;
    if (ghost) list.push_back(i);
  }
  Array1<int> out(static_cast<int>(list.size()));
  for (std::size_t j = 0; j < list.size(); ++j) out(static_cast<int>(j) + 1) = list[j];
  return out;
}

void flow_eddy_viscosity(const EddyWaveFields* waves) {
  FlowVars& f = flow;
  const FlowVars::Settings& s = f.settings;
  const int n = grid.ncells;
  EddyCellIn in = eddy_cell_inputs();
  if (run_with_waves(run.run_mode) && waves && s.turb_model != kTurbConstant) {
    in.waves = true;
    in.cw = s.visc_wave;
    in.cbr = s.visc_brk;
    in.rhow = s.rhow;
    in.whgt = waves->whgt;
    in.worb = waves->worb;
    in.wdiss = waves->wdiss;
  }
  // The explicit face loops (either order, and the semi-implicit step's predictor) form the face
  // values themselves where nothing else reads them: they take the same mean of the same cell
  // values under the same wet flags, which are kept for them (nothing below changes a flag). The
  // walk that keeps them also finds whether every active cell is wet.
  f.work.visk_from_cells = s.solution_scheme != kSchemeImplicit && !s.difk_copy && structs.rub.n == 0;
  bool all_wet = false;
  if (f.work.visk_from_cells) {
    if (f.work.vis_wet.size() != grid.ncellsD) f.work.vis_wet.resize(grid.ncellsD);
    all_wet = keep_flags_all_wet(n, grid.ncellsD, f.state.iwet, f.work.vis_wet);
  } else if (grid.ncellpoly == 0) {
    all_wet = all_cells_wet(n, f.state.iwet);
  }
  // The strain rate of this stage's gradients where the explicit step's gradient walk formed it
  // (and not the gradients themselves).
  if (f.work.shear_ready) in.shear = f.work.shear;
  f.work.shear_ready = false;
  eddy_cell_values(s.turb_model, in, f.work.vis);
  bnd_ghost_copy(f.work.vis);
  if (grid.ncellpoly == 0)
    wall_values_cartesian(n, s.visc_const, grid.ncface, grid.cell2cell, grid.geom_idir, f.state.iwet, f.work.vis,
                          all_wet, f.work.ghost_side_cells);
  else
    wall_values_general(n, grid.ncface, grid.cell2cell, f.state.iwet, f.work.vis);
  narrow_values(s.visc_const, grid.ncface, grid.cell2cell, f.state.iwet, f.work.edge_cells, f.work.vis);
  if (f.work.visk_from_cells) return;
  face_values(f.work.face_runs, f.work.vis, f.state.iwet, interp.wf, f.work.visk);
  struct_visc_zero(f.work.visk);
  // The transport steps that follow the flow step (sediment, salinity) diffuse with the face
  // viscosity of the state the step ends with, whatever the scheme; the sediment step writes its
  // own diffusivity into visk, so they read this copy (none is made for a run without them).
  if (s.difk_copy) face_copy(grid.ncells, grid.ncface, f.work.visk, f.work.difk);
}

}  // namespace tav
