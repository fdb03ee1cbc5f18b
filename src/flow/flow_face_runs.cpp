#include "flow/flow_face_runs.hpp"

#include <vector>

namespace tav {

namespace {

// The owned faces of cell i as a run of one cell; nf = 0 when a face leads to a ghost cell or the
// cell owns more faces than a run holds.
FaceRun cell_pattern(int i, int ncells, View1<const int> nfuniq, View2<const int> kfuniq, View2<const int> cell2cell,
                     FaceIntView kback) {
  FaceRun r;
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
  close();
  Array1<FaceRun> out(static_cast<int>(runs.size()));
  for (std::size_t j = 0; j < runs.size(); ++j) out(static_cast<int>(j) + 1) = runs[j];
  return out;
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
    if (nf < 1 || nf > 4) continue;
    for (int k = 1; k <= nf; ++k) cur.stride[k - 1] = cell2cell(k, i) - i;
    cur.nf = nf;
  }
  close();
  Array1<SweepRun> out(static_cast<int>(runs.size()));
  for (std::size_t j = 0; j < runs.size(); ++j) out(static_cast<int>(j) + 1) = runs[j];
  return out;
}

}  // namespace tav
