// Runs of cells that reach the neighbours of their owned faces by stride. On a block of equal
// cells numbered along a row or column every cell owns the same faces, and the neighbour across
// each is the cell a fixed number of places on: the face loops of the Riemann-solver schemes walk
// such a run with loads of consecutive cells instead of going through the neighbour tables.
#pragma once
#include "base/array.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// Cells i0 .. i0+m-1, each owning the nf faces k[0..nf-1] (in the order of its owned-face list);
// face k[q] of cell i leads to the active cell i + stride[q], which sees it back as its face kb[q].
struct FaceRun {
  int i0 = 0, m = 0, nf = 0;
  int k[4] = {}, stride[4] = {}, kb[4] = {};
};

// Shortest run worth a walk by stride [cells]: cells outside runs take the general walk.
constexpr int kFaceRunMin = 8;

// The runs of at least kFaceRunMin cells among the active cells 1..ncells, in ascending order and
// apart. Faces toward ghost cells, and cells owning more than four faces, break a run.
Array1<FaceRun> face_runs_find(int ncells, View1<const int> nfuniq, View2<const int> kfuniq,
                               View2<const int> cell2cell, FaceIntView kback);

// Every owned face k of the active cells 1..ncells once: face(i, k, nb, kb) for the cells outside
// the runs, through the neighbour tables (nb the neighbour across the face, kb the face seen back
// from there), and run(r, q) for face position q of all the cells of run r, which walks them by
// stride.
template <class Face, class Run>
void face_runs_walk_by_run(View1<const FaceRun> runs, int ncells, View1<const int> nfuniq, View2<const int> kfuniq,
                           View2<const int> cell2cell, FaceIntView kback, Face face, Run run) {
  auto tables = [&](int first, int last) {
    for (int i = first; i <= last; ++i)
      for (int j = 1; j <= nfuniq(i); ++j) {
        const int k = kfuniq(j, i);
        face(i, k, cell2cell(k, i), kback(k, i));
      }
  };
  int i = 1;
  for (int r = 1; r <= runs.size(); ++r) {
    const FaceRun& fr = runs(r);
    tables(i, fr.i0 - 1);
    for (int q = 0; q < fr.nf; ++q) run(fr, q);
    i = fr.i0 + fr.m;
  }
  tables(i, ncells);
}

// Calls face(i, k, nb, kb) for every owned face k of the active cells 1..ncells: the cells
// outside the runs through the neighbour tables, the cells of a run by stride (for one face
// position at a time, a loop the compiler may run side by side when face is a plain formula).
// Each face is visited once, with the same four numbers either way.
template <class Face>
void face_runs_walk(View1<const FaceRun> runs, int ncells, View1<const int> nfuniq, View2<const int> kfuniq,
                    View2<const int> cell2cell, FaceIntView kback, Face face) {
  face_runs_walk_by_run(runs, ncells, nfuniq, kfuniq, cell2cell, kback, face, [&](const FaceRun& fr, int q) {
    const int k = fr.k[q], s = fr.stride[q], kb = fr.kb[q];
    for (int c = fr.i0; c < fr.i0 + fr.m; ++c) face(c, k, c + s, kb);
  });
}

// Cells i0 .. i0+m-1, each with nf faces (in face order 1..nf), face k leading to the cell
// stride[k-1] places on (a ghost cell too, where its number follows the pattern): the sweeps of
// the semi-implicit level equation, which read every face of a cell, walk such a run by stride.
struct SweepRun {
  int i0 = 0, m = 0, nf = 0;
  int stride[4] = {};
};

// The runs of at least kFaceRunMin cells among the active cells 1..ncells whose faces all lead to
// cells at the same strides, in ascending order and apart. The grid's connectivity does not change
// during a run, so they are found once, beside the face runs.
Array1<SweepRun> sweep_runs_find(int ncells, View1<const int> ncface, View2<const int> cell2cell);

}  // namespace tav
