// Friction module: creation and filling of the per-cell friction arrays.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "common/diag.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"

namespace tav {

namespace {

// A per-cell array of n entries. New storage comes zeroed and costs resident memory only where
// it is written, so an array that starts at zero is not filled: one that the run's friction law
// and schemes never write (Manning's n of a run that never asks for it, say) stays untouched.
void cell(Array1<real>& a, int n) { a.resize(n); }
void cell(Array1<real>& a, int n, real v) {
  a.resize(n);
  a.fill(v);
}

[[noreturn]] void fric_dataset_error(const std::string& file, const std::string& path) {
  diag_print_error("Could not find roughness dataset ", "       File: " + file, "       Path: " + path,
                   "  Check input files and restart");
}

// Roughness from the dataset or the constant of the cards into the array the input type names.
void fill_roughness() {
  const FricVars::Settings& s = fric.settings;
  FricVars::Work& w = fric.work;
  Array1<real>* target = nullptr;
  switch (s.rough_type) {
    case kRoughDrag: target = &w.cfrict; break;
    case kRoughManning: target = &w.manning; break;
    case kRoughHeight: target = &fric.state.kstot; break;
    case kRoughLinear:
      // The linear law has no per-cell form: a run with an unset coefficient would be frictionless.
      if (!s.const_on) diag_print_error("Linear bottom friction must be spatially constant",
                                        "  Give LINEAR_BOTTOM_FRICTION_COEF_CONSTANT");
      return;
    default: return;
  }
  if (s.const_on) {
    // The array holds roughness lengths; the card gives the roughness height. A value of +0 (a
    // frictionless bed) is what new storage holds already: not written, it costs no memory.
    const real v = s.rough_type == kRoughHeight ? s.const_value / 30.0f : s.const_value;
    if (std::bit_cast<std::uint32_t>(v) != 0u) target->fill(v);
    return;
  }
  int status = 0;
  read_scal_dataset(s.dset_file, s.dset_path, *target, status);
  if (status < 0) fric_dataset_error(s.dset_file, s.dset_path);
  if (s.rough_type == kRoughHeight)
    for (real& z : *target) z = std::max(z, 1e-5f) / 30.0f;
}

// Every ghost cell takes the friction values of its first active neighbour.
void ghost_values() {
  FricVars::Work& w = fric.work;
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g)
    for (int k = 1; k <= grid.ncface(g); ++k) {
      const int nb = grid.cell2cell(k, g);
      if (nb < 1 || nb > grid.ncells) continue;
      w.cfrict(g) = w.cfrict(nb);
      w.manning(g) = w.manning(nb);
      fric.state.kstot(g) = fric.state.kstot(nb);
      break;
    }
}

}  // namespace

void fric_init() {
  FricVars::Work& w = fric.work;
  const int nd = grid.ncellsD;
  cell(w.manning, nd);
  cell(w.cfrict, nd);
  cell(fric.state.kstot, nd, 1e-5f);
  cell(w.uelwc, nd);
  cell(w.taubm, nd);
  w.taubm_zero = true;
  cell(w.taubmax, nd);
  // The linearised friction is kept by the implicit and semi-implicit steps only; the explicit
  // step forms it on the fly.
  if (flow.settings.solution_scheme == kSchemeImplicit) cell(w.aux1, nd);
  else if (flow.settings.solution_scheme == kSchemeSemiImplicit) cell(w.aux2, nd);
  fill_roughness();
  // The bed-slope factor is 1 unless the card asks for it: without it the array stays unallocated
  // and the momentum kernels take the factor as 1.
  if (fric.settings.bedslope_on) cell(w.bedslope, nd, 1.0f);
  // A derived Manning's n left behind is brought level from the depth of the friction call that
  // left it. Only the dynamic roughness forms that depth again between friction calls (its
  // roughness update); otherwise the depth the last call formed is still at hand.
  if (fric.settings.rough_type == kRoughDynamic) cell(w.manning_depth, nd);
  ghost_values();
  if (fric.settings.wc_model > kWcQuad) fric_wc_coef_table(fric.settings.wc_model, fric.settings.wc);
  if (fric.settings.rough_type == kRoughDynamic)
    for (Array1<real>* a : {&fric.state.ripple_len, &fric.state.ripple_hgt, &fric.state.ripple_aux, &w.dune_len,
                            &w.dune_hgt, &w.megar_len, &w.megar_hgt, &w.ksripple, &w.ksmegar, &w.ksdune, &w.ksgrain,
                            &w.kstrans})
      cell(*a, nd);
}

void fric_dealloc() {
  fric.state = FricVars::State();
  fric.work = FricVars::Work();
}

}  // namespace tav
