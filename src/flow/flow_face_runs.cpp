/*
 * Turns the neighbour tables of a grid into lists of cells that loops can walk by stride. Two
 * scans over the cells in ascending order grow a run while each cell repeats the pattern of the
 * run's first one, for owned faces and for all faces of a cell. The sweep runs then give the
 * stretch length from which bands are tried, each checked cell by cell and cut into pieces, and
 * bands and reach together fix the units. The lists therefore have to be made in that order, and
 * they hold cell numbers and strides that fit only the tables they were found from.
 */
#include "flow/flow_face_runs.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace tav {

namespace {

// The owned faces of cell i as a run of one cell; nf = 0 when a face leads to a ghost cell or the
// cell owns more faces than a run holds.
FaceRun cell_pattern(int i, int ncells, View1<const int> nfuniq, View2<const int> kfuniq, View2<const int> cell2cell,
                     FaceIntView kback) {
  FaceRun r;
  // nf is still 0 here and is set only after the last face has passed, so an early return leaves a
  // pattern that no run accepts, even with some faces already filled in.
  r.i0 = i;
  r.m = 1;
  const int nf = nfuniq(i);
  if (nf > 4) return r;
  for (int q = 0; q < nf; ++q) {
    const int k = kfuniq(q + 1, i);
    const int nb = cell2cell(k, i);
    if (nb < 1 || nb > ncells) return r;
    r.k[q] = k;
    r.stride[q] = nb - i;
    r.kb[q] = kback(k, i);
  }
  r.nf = nf;
  return r;
}

// The order of the faces counts too: the same faces listed in another order are another pattern,
// since a run walks by position q.
bool same_pattern(const FaceRun& a, const FaceRun& b) {
  if (a.nf != b.nf) return false;
  for (int q = 0; q < a.nf; ++q)
    if (a.k[q] != b.k[q] || a.stride[q] != b.stride[q] || a.kb[q] != b.kb[q]) return false;
  return true;
}

}  // namespace

Array1<FaceRun> face_runs_find(int ncells, View1<const int> nfuniq, View2<const int> kfuniq,
                               View2<const int> cell2cell, FaceIntView kback) {
  std::vector<FaceRun> runs;
  FaceRun cur;
  // Stores the current run if it is long enough. Cells without a usable pattern also pass through
  // cur, with nf 0, and are dropped here.
  auto close = [&] {
    if (cur.nf > 0 && cur.m >= kFaceRunMin) runs.push_back(cur);
  };
  for (int i = 1; i <= ncells; ++i) {
    const FaceRun p = cell_pattern(i, ncells, nfuniq, kfuniq, cell2cell, kback);
    if (p.nf > 0 && cur.nf > 0 && same_pattern(p, cur)) {
      ++cur.m;
      continue;
    }
    close();
    cur = p;
  }
  // The last run has no following cell to end it, so it is closed after the loop.
  close();
  Array1<FaceRun> out(static_cast<int>(runs.size()));
  for (std::size_t j = 0; j < runs.size(); ++j) out(static_cast<int>(j) + 1) = runs[j];
  return out;
}

void face_runs_weights(View1<FaceRun> runs, View2<const real> wf) {
  for (int r = 1; r <= runs.size(); ++r) {
    FaceRun& fr = runs(r);
    fr.wsame = 0;
    for (int q = 0; q < fr.nf; ++q) {
      const real w = wf(fr.k[q], fr.i0);
      bool same = true;
      // Bits are compared rather than values, so 0 and -0 count as different and the run's single
      // weight reproduces every face exactly.
      for (int i = fr.i0 + 1; i < fr.i0 + fr.m && same; ++i)
        same = std::bit_cast<std::uint32_t>(wf(fr.k[q], i)) == std::bit_cast<std::uint32_t>(w);
      fr.w[q] = same ? w : 0.0f;
      // With positions 0 and 2 uniform and 1 and 3 not, wsame ends as 1 + 4 = 5.
      fr.wsame |= static_cast<int>(same) << q;
    }
  }
}

Array1<SweepRun> sweep_runs_find(int ncells, View1<const int> ncface, View2<const int> cell2cell) {
  std::vector<SweepRun> runs;
  SweepRun cur;
  auto close = [&] {
    if (cur.nf > 0 && cur.m >= kFaceRunMin) runs.push_back(cur);
  };
  for (int i = 1; i <= ncells; ++i) {
    const int nf = ncface(i);
    bool same = cur.nf > 0 && nf == cur.nf;
    for (int k = 1; same && k <= nf; ++k) same = cell2cell(k, i) == i + cur.stride[k - 1];
    if (same) {
      ++cur.m;
      continue;
    }
    close();
    cur = SweepRun{};
    cur.i0 = i;
    cur.m = 1;
    // cur keeps nf 0 here, so the next cell starts afresh instead of extending this one.
    if (nf < 1 || nf > 4) continue;
    for (int k = 1; k <= nf; ++k) cur.stride[k - 1] = cell2cell(k, i) - i;
    cur.nf = nf;
  }
  close();
  Array1<SweepRun> out(static_cast<int>(runs.size()));
  for (std::size_t j = 0; j < runs.size(); ++j) out(static_cast<int>(j) + 1) = runs[j];
  return out;
}

bool sweep_band_pieces(int i0, int len, int rows, int ncells, View1<const int> ncface, View2<const int> cell2cell,
                       std::vector<SweepPiece>& out) {
  out.clear();
  const int end = i0 + rows * len;  // one past the band's last cell
  if (rows < 2 || len < 1 || i0 < 1 || end - 1 > ncells) return false;
  int fast = 0;
  for (int t = 0; t < len; ++t) {
    // A face from stretch r at step t to stretch rn at step tn: the earlier stretch's cell comes
    // first cell by cell, so it must come no later here (tn <= t for rn < r, t <= tn for rn > r).
    for (int r = 0; r < rows; ++r) {
      const int c = i0 + r * len + t;
      for (int k = 1; k <= ncface(c); ++k) {
        const int nb = cell2cell(k, c);
        // A neighbour outside the band is swept wholly before or after it in either order, so it
        // sets no condition.
        if (nb < i0 || nb >= end) continue;
        const int rn = (nb - i0) / len, tn = (nb - i0) % len;
        // With i0 = 1 and len = 10, cell 5 is stretch 0, step 4. A neighbour 14 is stretch 1, step
        // 3: cell by cell it comes after cell 5, side by side before it, so the band is refused.
        // Neighbour 15, at step 4, is allowed.
        if ((rn < r && tn > t) || (rn > r && tn < t)) return false;
      }
    }
    // Step t goes by stride when the cell of every stretch has four faces at the same strides.
    SweepPiece pc;
    pc.t0 = t;
    pc.m = 1;
    const int c0 = i0 + t;
    bool same = ncface(c0) == 4;
    for (int k = 1; same && k <= 4; ++k) pc.stride[k - 1] = cell2cell(k, c0) - c0;
    for (int r = 1; same && r < rows; ++r) {
      const int c = c0 + r * len;
      same = ncface(c) == 4;
      for (int k = 1; same && k <= 4; ++k) same = cell2cell(k, c) - c == pc.stride[k - 1];
    }
    if (same) {
      pc.nf = 4;
      fast += rows;
    } else {
      // The test may have filled some strides before it failed; zeroing them lets neighbouring
      // table steps compare equal and merge into one piece.
      std::fill(std::begin(pc.stride), std::end(pc.stride), 0);
    }
    if (!out.empty()) {
      SweepPiece& b = out.back();
      if (b.nf == pc.nf && std::equal(std::begin(b.stride), std::end(b.stride), std::begin(pc.stride))) {
        ++b.m;
        continue;
      }
    }
    out.push_back(pc);
  }
  // A band whose cells mostly go through the tables gains nothing from the side-by-side walk.
  return 2 * fast >= rows * len;
}

Array1<SweepUnit> sweep_units(int n, View1<const SweepRun> runs, View1<const SweepBand> bands, int reach) {
  if (reach <= 0 || n < 1) return {};
  std::vector<SweepUnit> pieces;
  // Cuts the cells first..last between bands, with b as an empty band range. For reach 10, cells
  // 1..25 give 1..10 and 11..25: the remainder stays with the last cut, and nothing is added when
  // last < first.
  auto gap = [&](int first, int last, int b) {
    for (int i = first; i <= last;) {
      const int e = last - i + 1 < 2 * reach ? last : i + reach - 1;
      pieces.push_back(SweepUnit{i, e, b, b, 0});
      i = e + 1;
    }
  };
  int i = 1;
  for (int j = 1; j <= bands.size(); ++j) {
    const SweepBand& b = bands(j);
    gap(i, b.i0 - 1, j);
    i = b.i0 + b.rows * b.len;
    pieces.push_back(SweepUnit{b.i0, i - 1, j, j + 1, 0});
  }
  gap(i, n, bands.size() + 1);
  std::vector<SweepUnit> units;
  for (const SweepUnit& q : pieces) {
    // A unit still short of reach takes in the next piece whole, so a band is never split.
    if (!units.empty() && units.back().last - units.back().first + 1 < reach) {
      units.back().last = q.last;
      units.back().b1 = q.b1;
    } else {
      units.push_back(q);
    }
  }
  if (units.size() > 1 && units.back().last - units.back().first + 1 < reach) {
    units[units.size() - 2].last = units.back().last;
    units[units.size() - 2].b1 = units.back().b1;
    units.pop_back();
  }
  // Units ascend, so jr only moves forward; it ends one past the list when no run is left.
  int jr = 1;
  for (SweepUnit& u : units) {
    while (jr <= runs.size() && runs(jr).i0 + runs(jr).m - 1 < u.first) ++jr;
    u.jr = jr;
  }
  Array1<SweepUnit> out(static_cast<int>(units.size()));
  for (std::size_t j = 0; j < units.size(); ++j) out(static_cast<int>(j) + 1) = units[j];
  return out;
}

namespace {

// The bands and the reach of sweep_bands_find.
SweepBands bands_find(int ncells, View1<const int> ncface, View2<const int> cell2cell, View1<const SweepRun> runs) {
  SweepBands out;
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      // Ghost neighbours are left out, as they belong to no unit.
      if (nb >= 1 && nb <= ncells) out.reach = std::max(out.reach, std::abs(nb - i));
    }
  // The stretch length: the longest stride of the four-faced runs, by the cells they hold.
  std::map<int, long long> held;
  for (int j = 1; j <= runs.size(); ++j) {
    const SweepRun& g = runs(j);
    if (g.nf != 4) continue;
    const int s = *std::max_element(std::begin(g.stride), std::end(g.stride));
    if (s > 1 && s < ncells) held[s] += g.m;
  }
  if (held.empty()) return out;
  // On a tie the first maximum wins, which in the ordered map is the shorter stride.
  const int len = std::max_element(held.begin(), held.end(), [](const auto& a, const auto& b) {
                    return a.second < b.second;
                  })->first;
  std::vector<SweepBand> bands;
  std::vector<SweepPiece> pieces, pc;
  for (int i0 = 1; i0 + 2 * len - 1 <= ncells;) {
    int rows = 0;
    for (const int r : {kSweepBandRows, 4, 2})
      if (i0 + r * len - 1 <= ncells && sweep_band_pieces(i0, len, r, ncells, ncface, cell2cell, pc)) {
        rows = r;
        break;
      }
    if (rows == 0) {
      i0 += len;
      continue;
    }
    // The piece list is counted before this band's pieces are appended, which gives the 1-based
    // position of its first one.
    bands.push_back(SweepBand{i0, len, rows, static_cast<int>(pieces.size()) + 1, static_cast<int>(pc.size())});
    pieces.insert(pieces.end(), pc.begin(), pc.end());
    i0 += rows * len;
  }
  out.bands = Array1<SweepBand>(static_cast<int>(bands.size()));
  for (std::size_t j = 0; j < bands.size(); ++j) out.bands(static_cast<int>(j) + 1) = bands[j];
  out.pieces = Array1<SweepPiece>(static_cast<int>(pieces.size()));
  for (std::size_t j = 0; j < pieces.size(); ++j) out.pieces(static_cast<int>(j) + 1) = pieces[j];
  return out;
}

}  // namespace

SweepBands sweep_bands_find(int ncells, View1<const int> ncface, View2<const int> cell2cell,
                            View1<const SweepRun> runs) {
  SweepBands out = bands_find(ncells, ncface, cell2cell, runs);
  out.units = sweep_units(ncells, runs, out.bands, out.reach);
  return out;
}

}  // namespace tav
