#include "flow/wave_fields.hpp"

#include "grid/grid_vars.hpp"

namespace tav {

WaveFieldVars wavefl;

void wave_fields_alloc() {
  WaveFieldVars::Work& w = wavefl.work;
  for (Array1<real>* a : {&w.whgt, &w.wper, &w.wang, &w.wlen, &w.worb, &w.wunitx, &w.wunity, &w.wavestrx, &w.wavestry,
                          &w.wdiss, &w.wbrkind, &w.rolenergy, &w.roller_stx, &w.roller_sty, &w.roller_diss}) {
    if (a->allocated()) continue;
    a->resize(grid.ncellsD);
    a->fill(0.0f);
  }
}

}  // namespace tav
