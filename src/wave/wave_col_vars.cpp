#include "wave/wave_col_vars.hpp"

#include <algorithm>

#include "wave/wave_vars.hpp"

namespace tav {

WaveColVars wave_col;

void wave_col_alloc() {
  WaveColVars::Work& w = wave_col.work;
  // Rows of a column: as many as the column system holds.
  const int G = wave_sys.work.wave_row_hs.size();
  if (w.up_total.allocated() && w.up_total.size() >= G) return;
  constexpr int D = kWaveMaxDir;
  w.up_copy.resize(G, D);
  w.up_total.resize(G);
  for (Array2<real>* a : {&w.adi_d, &w.adi_cs, &w.adi_cn, &w.adi_cw, &w.adi_ce, &w.adi_q}) a->resize(D, G);
  w.adi_x.resize_bounds(0, D + 1, 0, G + 1);
  w.adi_xold.resize_bounds(0, D + 1, 0, G + 1);
  w.adi_link_lo.resize(D);
  w.adi_link_hi.resize(D);
  // The line recurrences of the ADI solver run along the bins and along the rows alike.
  const int L = std::max(G, D);
  w.adi_e.resize_bounds(0, L + 1);
  w.adi_g.resize_bounds(0, L + 1);
}

}  // namespace tav
