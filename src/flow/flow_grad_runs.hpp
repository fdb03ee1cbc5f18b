// Runs of cells whose gradient stencils are one pattern. On a block of equal cells numbered along
// a row or column, the x and y stencils of the wet/dry-aware gradient name the same neighbours at
// the same offsets with the same weights from cell to cell: the explicit and semi-implicit steps
// then form the gradients of such a run by loads of consecutive cells, a pass the compiler runs
// side by side, instead of through each cell's stencil table. The sums keep the table's entry
// order, so the values are the same bits.
#pragma once
#include <algorithm>

#include "base/array.hpp"
#include "base/types.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

// Most stencil entries a run holds.
constexpr int kGradRunEntries = 4;

// Cells i0 .. i0+m-1 whose x stencil has nx entries, entry e naming the cell offx[e] places on
// with weight wx[e] [1/m] (and the same for y).
struct GradRun {
  int i0 = 0, m = 0, nx = 0, ny = 0;
  int offx[kGradRunEntries] = {}, offy[kGradRunEntries] = {};
  real wx[kGradRunEntries] = {}, wy[kGradRunEntries] = {};
};

// Shortest run worth the walk by stride [cells].
constexpr int kGradRunMin = 8;

// The runs of at least kGradRunMin cells among the active cells 1..ncells of the stencils rec, in
// ascending order and apart. Empty when the stencils carry a correction from the neighbours'
// previous gradients (joint or polygonal cells): those gradients take the table walk.
Array1<GradRun> grad_runs_find(const DerCoefRec& rec, int ncells);

// The gradients of der_grad_eval and der_gradvec_eval (the same limiter rule after the sums), the
// cells of the runs by stride, the others through their tables. The runs must be those of the
// stencils as they stand (the checked build compares them).
void grad_runs_eval(const DerCoefRec& rec, View1<const GradRun> runs, int limiter, View1<const real> phi,
                    View1<real> dphix, View1<real> dphiy);
// One field and the two components of its gradient, for grad_runs_eval_fields; scaled: each
// component stored times factor (the product of the same values, as a pass over the gradient
// after the walk would form it, without that pass; not with a limiter).
struct GradField {
  View1<const real> phi;
  View1<real> gx, gy;
  bool scaled = false;
  real factor = 1.0f;
  // Given (not empty; not with scaled), each component is also stored times factor here, from the
  // value just stored (the same product as a pass over the gradient after the walk).
  View1<real> fx{}, fy{};
};
// The gradients of grad_runs_eval for each of the fields given, in one walk of the runs: each run
// forms both components of one field at a time, each a cell's sum over its entries in entry order
// from zero kept in a register, so the same bits as the pass per entry.
void grad_runs_eval_fields(const DerCoefRec& rec, View1<const GradRun> runs, int limiter, const GradField* fields,
                           int nfields);
// The gradients of grad_runs_eval_fields for the fields given (no limiter), and of the velocity
// (u, v) only the magnitude of its horizontal strain rate (eddy_strain_rate) in shear(1..ncells),
// from the four gradient components as that walk forms them (the same bits as the rate of its
// gradients): for a step whose only reader of the velocity gradients is the eddy viscosity's
// strain rate, four cell arrays neither written nor read back. Not for stencils that correct
// their previous gradients (joint or polygonal cells).
void grad_runs_eval_shear(const DerCoefRec& rec, View1<const GradRun> runs, const GradField* fields, int nfields,
                          View1<const real> u, View1<const real> v, View1<real> shear);
// The walk of grad_runs_eval_fields (no limiter) taken a stretch of cells at a time, in
// ascending order, as far as a reader that goes through the cells in the same order asks
// (form_to): a face loop then reads each gradient shortly after it is formed, while it is still
// in the cache, instead of from a walk over all cells before it. Each cell's gradients are formed
// as in the whole walk, so the same bits. Not for stencils that correct their previous gradients
// (joint or polygonal cells).
class GradWalk {
 public:
  static constexpr int kMaxFields = 4;
  // Cells a stretch holds at least unless given: fewer stretches cost the face loop less in
  // switching between the two walks than the longer reach ahead costs in the cache.
  static constexpr int kStretch = 2048;
  GradWalk(const DerCoefRec& rec, View1<const GradRun> runs, const GradField* fields, int nfields, int ncells,
           int stretch = kStretch);
  // Forms the gradients of every cell up to last (at most the last active cell), past the cells
  // formed so far: at least a stretch at a time.
  void form_to(int last) {
    if (last >= next_) advance(std::max(last, next_ + stretch_ - 1));
  }
  // The first cell not formed yet.
  int next() const { return next_; }

 private:
  void advance(int last);
  const DerCoefRec* rec_;
  View1<const GradRun> runs_;
  GradField fields_[kMaxFields];
  int nfields_, ncells_, stretch_;
  int next_ = 1, run_ = 1;  // first cell not formed, first run not wholly formed
};

void grad_runs_evalvec(const DerCoefRec& rec, View1<const GradRun> runs, int limiter, View1<const real> u,
                       View1<const real> v, View1<real> dux, View1<real> duy, View1<real> dvx, View1<real> dvy);

}  // namespace tav
