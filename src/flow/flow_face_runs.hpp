// Runs of cells that reach the neighbours of their owned faces by stride. On a block of equal
// cells numbered along a row or column every cell owns the same faces, and the neighbour across
// each is the cell a fixed number of places on: the face loops of the Riemann-solver schemes walk
// such a run with loads of consecutive cells instead of going through the neighbour tables.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "grid/face_geom.hpp"

#include <vector>

namespace tav {

// Cells i0 .. i0+m-1, each owning the nf faces k[0..nf-1] (in the order of its owned-face list);
// face k[q] of cell i leads to the active cell i + stride[q], which sees it back as its face kb[q].
struct FaceRun {
  int i0 = 0, m = 0, nf = 0;
  int k[4] = {}, stride[4] = {}, kb[4] = {};
  // Bit q set: face k[q] of every cell of the run has the neighbour weight w[q] at the face (the
  // same bits), so a face loop may take it once for the run (face_runs_weights); none set
  // until the weights are known.
  int wsame = 0;
  real w[4] = {};
};

// Shortest run worth a walk by stride [cells]: cells outside runs take the general walk.
constexpr int kFaceRunMin = 8;

// The runs of at least kFaceRunMin cells among the active cells 1..ncells, in ascending order and
// apart. Faces toward ghost cells, and cells owning more than four faces, break a run.
Array1<FaceRun> face_runs_find(int ncells, View1<const int> nfuniq, View2<const int> kfuniq,
                               View2<const int> cell2cell, FaceIntView kback);

// Marks the face positions of each run whose neighbour weights wf (nmaxfaces, ncellsD) are the
// same bits for every cell of the run (FaceRun::wsame, FaceRun::w); clears the others. The weights
// follow from the grid alone, so they are marked once the run is set up.
void face_runs_weights(View1<FaceRun> runs, View2<const real> wf);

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

// A band of the level sweeps: `rows` consecutive stretches of `len` cells from cell i0 (on a
// block numbered along its rows, that many rows), swept side by side. Step t updates cell
// i0 + r len + t of each stretch r = 0, 1, .. in turn, so that up to `rows` chains of cells, each
// waiting on the new level of the cell before, run at once. A band is kept only where every face
// linking two of its stretches leads from step t to a step no later in the later stretch: each
// cell then reads the same new and old neighbour levels as in the sweep cell by cell, and the
// levels are the same bits. Its steps are cut into pieces, `first` .. `first + npieces - 1` of the
// piece list.
struct SweepBand {
  int i0 = 0, len = 0, rows = 0, first = 0, npieces = 0;
};
// Steps t0 .. t0+m-1 of a band: nf 4, every cell of these steps of every stretch has four faces
// leading to the cells at the strides given; nf 0, the cells go through the neighbour tables.
struct SweepPiece {
  int t0 = 0, m = 0, nf = 0;
  int stride[4] = {};
};
// Cells first .. last of the level sweeps, holding bands b0 .. b1-1 whole; jr: the first sweep run
// that does not end before first.
struct SweepUnit {
  int first = 0, last = 0, b0 = 0, b1 = 0, jr = 0;
};
struct SweepBands {
  Array1<SweepBand> bands;    // in ascending order and apart
  Array1<SweepPiece> pieces;
  int reach = 0;              // the farthest any active cell's neighbour among the active cells lies from it
  Array1<SweepUnit> units;    // the cells cut into units of at least reach cells (sweep_units)
};

// The cells 1..n cut into units of at least `reach` cells (the last one may be shorter only when
// it is the only one) that hold every band whole: the stretches between bands are cut every
// `reach` cells, and pieces shorter than that join the unit after them (the last one the unit
// before). Every neighbour of a cell of a unit then lies in that unit or the next to it on either
// side, so that the level sweeps may go through the cells together, a unit apart. None when the
// reach is not known (0).
Array1<SweepUnit> sweep_units(int n, View1<const SweepRun> runs, View1<const SweepBand> bands, int reach);

// Most stretches a band sweeps side by side.
constexpr int kSweepBandRows = 8;

// The pieces of a band of `rows` stretches of `len` cells from i0 among the active cells 1..ncells,
// or false when the band cannot be swept side by side with the same levels (a face that would
// read a level the sweep cell by cell has not reached, or one it has already replaced).
bool sweep_band_pieces(int i0, int len, int rows, int ncells, View1<const int> ncface, View2<const int> cell2cell,
                       std::vector<SweepPiece>& out);

// The bands of a grid: the stretch length is the longest stride of the four-faced sweep runs
// that hold the most cells (the row length of a block), the bands are made from cell 1 on, a
// stretch at a time, of kSweepBandRows stretches where they fit, else of four or two. None where
// stretches cannot go side by side, or when most cells of a band would go through the tables. And
// the reach of the grid with its units, for the sweeps that go through the cells together.
SweepBands sweep_bands_find(int ncells, View1<const int> ncface, View2<const int> cell2cell,
                            View1<const SweepRun> runs);

}  // namespace tav
