// The rows of the active-cell matrix and its threshold incomplete LU factor with column pivoting
// (ILUTP, Saad 1994, "ILUT: a dual threshold incomplete LU factorization", Numer. Linear Algebra
// Appl. 1(4)), the preconditioner of GMRES and BiCGSTAB. The matrix is never assembled: the
// factorisation reads each row from the face coefficients, and the iterations form their
// products from them directly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "numerics/solv.hpp"

namespace tav {

namespace {

// Room of the factor storage set aside at the first factorisation: the pointer and inverse-pivot slots and
// three times the matrix entries (a five-point matrix under the fill limit 8 keeps about 15
// entries a row); the storage grows when the fill needs more.
int factor_room(int n, int nnz) { return n + 2 + 3 * nnz; }

// Makes the factor storage hold at least `need` positions, keeping what is stored.
void factor_reserve(SolverWork& wk, int need) {
  const int cap = wk.alu.size();
  if (need <= cap) return;
  const int ncap = std::max(need, cap + cap / 2);
  Array1<real> alu(ncap);
  Array1<int> jlu(ncap);
  std::copy(wk.alu.begin(), wk.alu.end(), alu.begin());
  std::copy(wk.jlu.begin(), wk.jlu.end(), jlu.begin());
  wk.alu = std::move(alu);
  wk.jlu = std::move(jlu);
}

// Orders positions p0..p1-1 of a factor's entries by column under before(a, b) (insertion sort: a
// row holds a handful of entries), the values moving with their columns. Columns may be given as
// offsets from the row: the order is the same.
template <class V, class C, class Before>
void sort_entries(View1<V> val, View1<C> col, int p0, int p1, Before before) {
  for (int p = p0 + 1; p < p1; ++p) {
    const C j = col(p);
    const V a = val(p);
    int q = p;
    for (; q > p0 && before(j, col(q - 1)); --q) {
      col(q) = col(q - 1);
      val(q) = val(q - 1);
    }
    col(q) = j;
    val(q) = a;
  }
}

// Makes a stream hold at least `need` entries, keeping nothing: it is rewritten whole.
template <class T>
void stream_reserve(Array1<T>& a, int need) {
  if (a.size() < need) a.resize(std::max(need, a.size() + a.size() / 2));
}

// Makes a stream hold at least `need` entries, keeping what it holds.
template <class T>
void stream_grow(Array1<T>& a, int need) {
  if (a.size() >= need) return;
  Array1<T> b(std::max(need, a.size() + a.size() / 2));
  std::copy(a.begin(), a.end(), b.begin());
  a = std::move(b);
}

// The runs of one stream (see SolverWork::LuStreams): rows 1..n upwards, or n..1 downwards, with
// cnt(i) entries each at the offsets of the stream, read front to back. Records of rows whose
// offsets equal those of the row before extend its run. A first row of 0 closes the list.
void make_runs(Array1<int>& runs, View1<const std::uint8_t> cnt, View1<const std::int16_t> off, int n, bool down) {
  auto pass = [&](bool write) {
    int q = 0, rec = 0, p = 1, prev_p = 1, prev_l = -1;
    for (int s = 0; s < n; ++s) {
      const int i = down ? n - s : s + 1;
      const int l = cnt(i);
      bool same = rec > 0 && l == prev_l;
      for (int k = 0; same && k < l; ++k) same = off(p + k) == off(prev_p + k);
      if (same) {
        if (write) ++runs(rec + 1);
      } else {
        rec = q + 1;
        if (write) {
          runs(rec) = i;
          runs(rec + 1) = 1;
          runs(rec + 2) = l;
          for (int k = 0; k < l; ++k) runs(rec + 3 + k) = off(p + k);
        }
        q += 3 + l;
      }
      prev_p = p;
      prev_l = l;
      p += l;
    }
    if (write) runs(q + 1) = 0;
    return q + 1;
  };
  stream_reserve(runs, pass(false));
  pass(true);
}

// Lays the factor in alu, jlu, ju out again as the substitution streams of wk.lu (see
// SolverWork::LuStreams), or marks them unusable when an offset or a row count does not fit.
void pack_streams(SolverWork& wk, int n) {
  SolverWork::LuStreams& lu = wk.lu;
  lu.ok = false;
  View1<const real> alu = wk.alu;
  View1<const int> jlu = wk.jlu, ju = wk.ju;
  constexpr int kOffMax = 32767, kCountMax = 255;
  int nlow = 0;
  for (int i = 1; i <= n; ++i) {
    if (ju(i) - jlu(i) > kCountMax || jlu(i + 1) - ju(i) > kCountMax) return;
    for (int k = jlu(i); k < jlu(i + 1); ++k)
      if (std::abs(jlu(k) - i) > kOffMax) return;
    nlow += ju(i) - jlu(i);
  }
  const int nupp = jlu(n + 1) - jlu(1) - nlow;
  stream_reserve(lu.lval, nlow);
  stream_reserve(lu.loff, nlow);
  stream_reserve(lu.uval, nupp);
  stream_reserve(lu.uoff, nupp);
  stream_reserve(lu.nl, n);
  stream_reserve(lu.nu, n);
  stream_reserve(lu.dinv, n);
  for (int i = 1; i <= n; ++i) lu.dinv(i) = alu(i);
  int pl = 1, pu = 1;
  for (int i = 1; i <= n; ++i) {
    lu.nl(i) = static_cast<std::uint8_t>(ju(i) - jlu(i));
    for (int k = jlu(i); k < ju(i); ++k, ++pl) {
      lu.lval(pl) = alu(k);
      lu.loff(pl) = static_cast<std::int16_t>(jlu(k) - i);
    }
  }
  for (int i = n; i >= 1; --i) {
    lu.nu(i) = static_cast<std::uint8_t>(jlu(i + 1) - ju(i));
    for (int k = ju(i); k < jlu(i + 1); ++k, ++pu) {
      lu.uval(pu) = alu(k);
      lu.uoff(pu) = static_cast<std::int16_t>(jlu(k) - i);
    }
  }
  make_runs(lu.lruns, lu.nl, lu.loff, n, false);
  make_runs(lu.uruns, lu.nu, lu.uoff, n, true);
  lu.ok = true;
}

}  // namespace

int solv_row_faces(const SolvConn& c, int i, View1<int> faces, int& nlow) {
  // Faces of cell i whose neighbour j lies in (lo, hi], in increasing j: repeatedly the smallest
  // neighbour above the last one taken (a row holds a handful of entries).
  int m = 0;
  const int nf = c.ncface(i);
  auto take = [&](int lo, int hi) {
    for (int last = lo;;) {
      int best = 0, kbest = 0;
      for (int k = 1; k <= nf; ++k) {
        const int j = c.cell2cell(k, i);
        if (j > last && j <= hi && (best == 0 || j < best)) {
          best = j;
          kbest = k;
        }
      }
      if (best == 0) return;
      faces(++m) = kbest;
      last = best;
    }
  };
  take(0, i - 1);
  nlow = m;
  faces(++m) = 0;
  take(i, c.ncells);
  return m;
}

void solv_factor_setup(const SolvConn& c) {
  SolverWork& wk = solv.work;
  const int n = c.ncells;
  const int nmf = c.cell2cell.size(1);
  wk.rowface.resize(nmf + 1);
  wk.colmap.clear();
  int nnz = 0, nlow = 0;
  for (int i = 1; i <= n; ++i) nnz += solv_row_faces(c, i, wk.rowface, nlow);
  wk.nnz = nnz;
  wk.pattern_cells = n;
  wk.nf_uniform = solv_uniform_faces(c);
  // The factor storage is reserved by the first factorisation: a run whose equations never
  // factorise holds none.
  solv_factor_forget();
  wk.alu.clear();
  wk.jlu.clear();
  wk.ju.clear();
  wk.lu = SolverWork::LuStreams();
}

void solv_factor_hold(int eq) {
  SolverWork& wk = solv.work;
  if (wk.held == eq) return;
  auto trade = [&wk](SolverWork::KeptFactor& k) {
    wk.alu.swap(k.alu);
    wk.jlu.swap(k.jlu);
    wk.ju.swap(k.ju);
    std::swap(wk.lu, k.lu);
  };
  if (wk.held > 0) trade(wk.kept[static_cast<std::size_t>(wk.held)]);
  if (eq > 0) trade(wk.kept[static_cast<std::size_t>(eq)]);
  wk.held = eq;
}

void solv_factor_forget() {
  SolverWork& wk = solv.work;
  solv_factor_hold(0);
  for (SolverWork::KeptFactor& k : wk.kept) k = SolverWork::KeptFactor();
}

void solv_qsplit(View1<real> a, View1<int> ind, int n, int ncut) {
  if (ncut < 1 || ncut >= n) return;
  const int la = a.lbound() - 1, li = ind.lbound() - 1;
  auto val = [&](int i) -> real& { return a(la + i); };
  auto idx = [&](int i) -> int& { return ind(li + i); };
  int first = 1, last = n;
  for (;;) {
    int mid = first;
    const real key = std::abs(val(mid));
    for (int j = first + 1; j <= last; ++j) {
      if (std::abs(val(j)) > key) {
        ++mid;
        std::swap(val(mid), val(j));
        std::swap(idx(mid), idx(j));
      }
    }
    std::swap(val(mid), val(first));
    std::swap(idx(mid), idx(first));
    if (mid == ncut) return;
    if (mid > ncut)
      last = mid - 1;
    else
      first = mid + 1;
  }
}

namespace {

// Where the factorisation puts its rows. The row storage (Streams false) holds the factor in
// alu, jlu, ju as it is made, with column pivoting; the substitution streams are laid out from it
// at the end (pack_streams). The stream store (Streams true) writes each row straight into the
// streams of wk.lu: the lower entries sorted, as the forward substitution reads them, and the
// upper entries by increasing row, from where later rows read them, turned into the backward
// order at the end. It makes the same factor, to the last bit, without the row storage (about 8
// bytes an entry), but holds only factors without pivots, with offsets of 16 bits and up to 255
// entries a row: on anything else it gives up (returns false) and the row storage takes over.
template <bool Streams>
bool factor_rows(const SolvConn& c, View2<const real> acoef, View1<const real> ap) {
  SolverWork& wk = solv.work;
  SolverWork::LuStreams& lu = wk.lu;
  const int n = c.ncells;
  const int lfil = solv.lfil;
  const real droptol = solv.droptol;
  const real permtol = solv.permtol;
  constexpr int kOffMax = 32767, kCountMax = 255;

  View1<int> rowface = wk.rowface;
  const bool mapped = wk.colmap.allocated();
  // The row buffer is made for each factorisation and released after it (solv_ilutp).
  if (wk.row_val.size() < n + 1) wk.row_val.resize(n + 1);
  if (wk.row_col.size() < 2 * n) wk.row_col.resize(2 * n);
  View1<real> w = wk.row_val;
  View1<int> jw = wk.row_col;  // 1..n columns of the row buffer; n+1..2n position of each column
  View1<int> iperm;            // 1..n original column at each position; n+1..2n its inverse
  View1<int> ju;
  View1<real> alu;
  View1<int> jlu;
  View1<int> upos;             // stream store: first upper entry of each row, n + 1 entries
  int ju0 = n + 2;             // row storage: next free position
  int pl = 1, pu = 1;          // stream store: next free lower and upper entry
  if constexpr (Streams) {
    if (wk.upos.size() < n + 1) wk.upos.resize(n + 1);
    upos = wk.upos;
    stream_reserve(lu.nl, n);
    stream_reserve(lu.nu, n);
    stream_reserve(lu.dinv, n);
    // Room for rows at the fill limit (lfil lower and lfil - 1 upper entries, up to 16), so that
    // the streams of GMRES's factor never grow: growing copies them, and the copy and the old
    // stream are both resident for a moment. Room never written costs no memory.
    const int room = std::max(wk.nnz, n * std::min(lfil, 16));
    stream_reserve(lu.lval, room);
    stream_reserve(lu.loff, room);
    stream_reserve(lu.uval, room);
    stream_reserve(lu.uoff, room);
    for (int j = 1; j <= n; ++j) jw(n + j) = 0;
  } else {
    // Storage not reserved yet, or taken over from the spare of a kept factor, may be empty.
    if (wk.perm.size() < 2 * n) wk.perm.resize(2 * n);
    if (wk.ju.size() < n) wk.ju.resize(n);
    if (wk.alu.size() < factor_room(n, wk.nnz)) {
      wk.alu.resize(factor_room(n, wk.nnz));
      wk.jlu.resize(factor_room(n, wk.nnz));
    }
    iperm = wk.perm;
    ju = wk.ju;
    alu = wk.alu;
    jlu = wk.jlu;
    for (int j = 1; j <= n; ++j) {
      iperm(j) = j;
      iperm(n + j) = j;
      jw(n + j) = 0;
    }
    jlu(1) = ju0;
  }
  // Without pivots every column sits at its own position.
  auto pos_of = [&](int col) {
    if constexpr (Streams)
      return col;
    else
      return iperm(n + col);
  };
  auto col_at = [&](int pos) {
    if constexpr (Streams)
      return pos;
    else
      return iperm(pos);
  };

  for (int ii = 1; ii <= n; ++ii) {
    // The row of the matrix: aP on the diagonal, -acoef towards each active neighbour.
    int nlow_row = 0;
    const int len_row = solv_row_faces(c, ii, rowface, nlow_row);
    auto value = [&](int m) {
      const int k = rowface(m);
      return k == 0 ? ap(ii) : -acoef(k, ii);
    };
    auto column = [&](int m) {
      const int k = rowface(m);
      const int j = k == 0 ? ii : c.cell2cell(k, ii);
      return mapped ? wk.colmap(j) : j;
    };
    real tnorm = 0.0f;
    for (int m = 1; m <= len_row; ++m) tnorm += std::abs(value(m));
    tnorm /= static_cast<real>(len_row);

    // Scatter the row under the current column permutation: the lower part from position 1,
    // the diagonal at ii, the upper part from ii + 1.
    int lenl = 0, lenu = 1;
    jw(ii) = ii;
    w(ii) = 0.0f;
    jw(n + ii) = ii;
    for (int m = 1; m <= len_row; ++m) {
      const int k = pos_of(column(m));
      const real t = value(m);
      if (k < ii) {
        ++lenl;
        jw(lenl) = k;
        w(lenl) = t;
        jw(n + k) = lenl;
      } else if (k == ii) {
        w(ii) = t;
      } else {
        const int jpos = ii + lenu++;
        jw(jpos) = k;
        w(jpos) = t;
        jw(n + k) = jpos;
      }
    }

    // Eliminate the lower entries in increasing column, each with the upper part of its
    // factor row; fill-in enters the buffer where its column is new.
    int len = 0;
    for (int jj = 1; jj <= lenl; ++jj) {
      int jrow = jw(jj), kmin = jj;
      for (int j = jj + 1; j <= lenl; ++j)
        if (jw(j) < jrow) {
          jrow = jw(j);
          kmin = j;
        }
      if (kmin != jj) {
        std::swap(jw(jj), jw(kmin));
        jw(n + jw(kmin)) = kmin;
        std::swap(w(jj), w(kmin));
      }
      jw(n + jrow) = 0;
      real fact;
      if constexpr (Streams)
        fact = w(jj) * lu.dinv(jrow);
      else
        fact = w(jj) * alu(jrow);
      if (std::abs(fact) <= droptol) continue;
      auto fill = [&](real a, int col) {
        const real s = fact * a;
        const int j = pos_of(col);
        const int jpos = jw(n + j);
        if (j >= ii) {
          if (jpos == 0) {
            const int i = ii + lenu++;
            jw(i) = j;
            jw(n + j) = i;
            w(i) = -s;
          } else {
            w(jpos) -= s;
          }
        } else if (jpos == 0) {
          ++lenl;
          jw(lenl) = j;
          jw(n + j) = lenl;
          w(lenl) = -s;
        } else {
          w(jpos) -= s;
        }
      };
      if constexpr (Streams) {
        for (int k = upos(jrow); k < upos(jrow + 1); ++k) fill(lu.uval(k), jrow + lu.uoff(k));
      } else {
        for (int k = ju(jrow); k < jlu(jrow + 1); ++k) fill(alu(k), jlu(k));
      }
      ++len;
      w(len) = fact;
      jw(len) = jrow;
    }
    for (int k = 0; k < lenu; ++k) jw(n + jw(ii + k)) = 0;

    // Lower part: the lfil largest multipliers.
    const int nl = std::min(len, lfil);
    solv_qsplit(w, jw, len, nl);

    // Upper part: drop the entries small against the row norm, keep the lfil - 1 largest.
    int nd = 0;
    for (int k = 1; k < lenu; ++k) {
      if (std::abs(w(ii + k)) > droptol * tnorm) {
        ++nd;
        w(ii + nd) = w(ii + k);
        jw(ii + nd) = jw(ii + k);
      }
    }
    const int nu = std::min(nd + 1, lfil) - 1;
    if (nd > 0) solv_qsplit(View1<real>(&w(ii + 1), 1, nd), View1<int>(&jw(ii + 1), 1, nd), nd, nu);

    // Column pivoting: a kept upper entry takes the diagonal's place when it is the largest so
    // far and more than 1/permtol times the diagonal in magnitude.
    int imax = ii;
    real xmax = std::abs(w(ii));
    const real xmax0 = xmax;
    for (int k = ii + 1; k <= ii + nu; ++k) {
      const real t = std::abs(w(k));
      if (t > xmax && t * permtol > xmax0) {
        imax = k;
        xmax = t;
      }
    }

    if constexpr (Streams) {
      if (imax != ii || nl > kCountMax || nu > kCountMax) return false;
      for (int k = 1; k <= nl; ++k)
        if (ii - jw(k) > kOffMax) return false;
      for (int k = ii + 1; k <= ii + nu; ++k)
        if (jw(k) - ii > kOffMax) return false;
      // Each stream on its own: the values outlive the offsets, which a later factorisation
      // makes again at the first room.
      stream_grow(lu.lval, pl + nl - 1);
      stream_grow(lu.loff, pl + nl - 1);
      stream_grow(lu.uval, pu + nu - 1);
      stream_grow(lu.uoff, pu + nu - 1);
      // The lower entries as the forward substitution reads them: by increasing column.
      const int p0 = pl;
      for (int k = 1; k <= nl; ++k, ++pl) {
        lu.lval(pl) = w(k);
        lu.loff(pl) = static_cast<std::int16_t>(jw(k) - ii);
      }
      sort_entries(View1<real>(lu.lval), View1<std::int16_t>(lu.loff), p0, pl, [](int a, int b) { return a < b; });
      lu.nl(ii) = static_cast<std::uint8_t>(nl);
      upos(ii) = pu;
      for (int k = ii + 1; k <= ii + nu; ++k, ++pu) {
        lu.uval(pu) = w(k);
        lu.uoff(pu) = static_cast<std::int16_t>(jw(k) - ii);
      }
      upos(ii + 1) = pu;
      lu.nu(ii) = static_cast<std::uint8_t>(nu);
      if (w(ii) == 0.0f) w(ii) = (droptol + 1e-4f) * tnorm;
      lu.dinv(ii) = 1.0f / w(ii);
    } else {
      // Room for this row's entries.
      if (ju0 + nl + nu - 1 > alu.size()) {
        factor_reserve(wk, ju0 + nl + nu - 1);
        alu = wk.alu;
        jlu = wk.jlu;
      }
      for (int k = 1; k <= nl; ++k) {
        alu(ju0) = w(k);
        jlu(ju0) = col_at(jw(k));
        ++ju0;
      }
      ju(ii) = ju0;
      std::swap(w(ii), w(imax));
      const int jp = jw(imax);
      std::swap(iperm(ii), iperm(jp));
      iperm(n + iperm(ii)) = ii;
      iperm(n + iperm(jp)) = jp;

      for (int k = ii + 1; k <= ii + nu; ++k) {
        jlu(ju0) = col_at(jw(k));
        alu(ju0) = w(k);
        ++ju0;
      }
      // A pivot cancelled exactly takes a small multiple of the row norm instead.
      if (w(ii) == 0.0f) w(ii) = (droptol + 1e-4f) * tnorm;
      alu(ii) = 1.0f / w(ii);
      jlu(ii + 1) = ju0;
    }
  }

  if constexpr (Streams) {
    // The upper entries of each row by decreasing column (see below), then the rows from n down
    // to 1: reversing the whole stream puts the rows in that order with their entries reversed,
    // and reversing each row's entries again restores them.
    for (int i = 1; i <= n; ++i)
      sort_entries(View1<real>(lu.uval), View1<std::int16_t>(lu.uoff), upos(i), upos(i + 1),
                   [](int a, int b) { return a > b; });
    const int nupp = pu - 1;
    std::reverse(lu.uval.data(), lu.uval.data() + nupp);
    std::reverse(lu.uoff.data(), lu.uoff.data() + nupp);
    for (int i = n, p = 0; i >= 1; --i) {
      const int l = lu.nu(i);
      std::reverse(lu.uval.data() + p, lu.uval.data() + p + l);
      std::reverse(lu.uoff.data() + p, lu.uoff.data() + p + l);
      p += l;
    }
    make_runs(lu.lruns, lu.nl, lu.loff, n, false);
    make_runs(lu.uruns, lu.nu, lu.uoff, n, true);
    lu.ok = true;
    return true;
  } else {
    // Columns of the factor and of the matrix into the permuted numbering; the next
    // factorisation reads the matrix renumbered so. Without a pivot the numbering stays as it is.
    for (int k = jlu(1); k < jlu(n + 1); ++k) jlu(k) = iperm(n + jlu(k));
    bool pivoted = false;
    for (int j = 1; j <= n; ++j) pivoted = pivoted || iperm(n + j) != j;
    if (pivoted) {
      if (!mapped) {
        wk.colmap.resize(n);
        for (int j = 1; j <= n; ++j) wk.colmap(j) = j;
      }
      for (int j = 1; j <= n; ++j) wk.colmap(j) = iperm(n + wk.colmap(j));
    }

    // Each row's entries in substitution order: the lower part by increasing column, the upper
    // part by decreasing column, so that the term of the row solved just before comes last. The
    // sum of a row then waits for that row only at its final multiply-add, and the
    // substitutions overlap successive rows instead of running one dependent chain per row.
    for (int i = 1; i <= n; ++i) {
      sort_entries(alu, jlu, jlu(i), ju(i), [](int a, int b) { return a < b; });
      sort_entries(alu, jlu, ju(i), jlu(i + 1), [](int a, int b) { return a > b; });
    }
    pack_streams(wk, n);
    return true;
  }
}

// Releases what only the factorisation reads: the row buffer with its column markers, the
// stream positions of the upper rows, and the offsets and entry counts of the streams, from which
// the runs have been made (the substitutions read the runs, the values and the inverse pivots).
// They are about a third of a factor's storage and are made again by the next factorisation.
// Blocks freed inside the heap stay with the allocator, so the free pages are handed back to
// the system at once: between factorisations they add nothing to the run's memory.
void release_factor_scratch(SolverWork& wk) {
  SolverWork::LuStreams& lu = wk.lu;
  for (Array1<std::int16_t>* a : {&lu.loff, &lu.uoff}) a->clear();
  for (Array1<std::uint8_t>* a : {&lu.nl, &lu.nu}) a->clear();
  wk.row_val.clear();
  wk.row_col.clear();
  wk.upos.clear();
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace

void solv_ilutp(const SolvConn& c, View2<const real> acoef, View1<const real> ap) {
  SolverWork& wk = solv.work;
  if (c.ncells < 1) return;
  // The rows go straight into the substitution streams while the factor fits them; a factor
  // that pivots or does not fit is made again in the row storage, to the same rows.
  if (wk.factor_plain || wk.colmap.allocated() || !factor_rows<true>(c, acoef, ap)) {
    wk.lu.ok = false;
    factor_rows<false>(c, acoef, ap);
  }
  release_factor_scratch(wk);
}

namespace {

// The start of row i of the forward substitution: y(i), or with Scale y(i) scaled by s in place
// (as vec_scale: an s of 0 gives an exact zero).
template <bool Scale>
inline real forward_start(real s, View1<real> ys, View1<const real> y, int i) {
  if constexpr (Scale) {
    const real t = s == 0.0f ? 0.0f : s * ys(i);
    ys(i) = t;
    return t;
  } else {
    return y(i);
  }
}

// The substitutions run by run (see SolverWork::LuStreams). Rows of a run share their offsets,
// so a run's offsets are read once and a row reads only its values: with L entries known at
// compile time the row is L multiply-subtracts from registers and addresses off the row. When
// the last entry of a row is the row solved just before (Chain: offset -1 forward, +1
// backward), its value comes from the register that made it rather than back from memory, so
// the next row need not wait on the store. The same products are subtracted in the same order
// as by the row storage, so the result is the same to the last bit. x, y, ys, dinv point one
// before their first entry (x[i] is x(i)).
template <int L, bool Chain, bool Scale>
const real* forward_run(int i0, int rows, const int* o, const real* v, real s, real* ys, const real* y, real* x) {
  int off[L > 0 ? L : 1];
  for (int k = 0; k < L; ++k) off[k] = o[k];
  real prev = Chain ? x[i0 - 1] : 0.0f;
  for (int i = i0; i < i0 + rows; ++i, v += L) {
    real t;
    if constexpr (Scale) {
      t = s == 0.0f ? 0.0f : s * ys[i];
      ys[i] = t;
    } else {
      t = y[i];
    }
    constexpr int kFar = Chain ? L - 1 : L;
    for (int k = 0; k < kFar; ++k) t -= v[k] * x[i + off[k]];
    if constexpr (Chain) t -= v[L - 1] * prev;
    x[i] = t;
    prev = t;
  }
  return v;
}

template <int L, bool Chain>
const real* backward_run(int i0, int rows, const int* o, const real* v, const real* dinv, real* x) {
  int off[L > 0 ? L : 1];
  for (int k = 0; k < L; ++k) off[k] = o[k];
  real prev = Chain ? x[i0 + 1] : 0.0f;
  for (int i = i0; i > i0 - rows; --i, v += L) {
    real t = x[i];
    constexpr int kFar = Chain ? L - 1 : L;
    for (int k = 0; k < kFar; ++k) t -= v[k] * x[i + off[k]];
    if constexpr (Chain) t -= v[L - 1] * prev;
    t = dinv[i] * t;
    x[i] = t;
    prev = t;
  }
  return v;
}

// Calls body(std::integral_constant<int, L>, std::bool_constant<Chain>) for entry counts up to
// kRunMax, Chain when the last offset is the neighbour row `near`; false for longer rows.
constexpr int kRunMax = 8;
template <class Body>
bool run_dispatch(int l, const int* o, int near, Body&& body) {
  bool done = false;
  auto try_l = [&](auto lc) {
    constexpr int L = decltype(lc)::value;
    if (done || l != L) return;
    if (L > 0 && o[L - 1] == near)
      body(lc, std::true_type());
    else
      body(lc, std::false_type());
    done = true;
  };
  [&]<int... Ls>(std::integer_sequence<int, Ls...>) {
    (try_l(std::integral_constant<int, Ls>()), ...);
  }(std::make_integer_sequence<int, kRunMax + 1>());
  return done;
}

// The first entry of a vector of lower bound 1 holding at least n entries, less one.
template <class T>
T* one_before(View1<T> a, int n) {
  detail::check_index(1, a.lbound(), 1, 1);
  detail::check_index(1, n, 1, a.ubound());
  return a.data() - 1;
}

// The substitutions of substitute() below from the streams of wk.lu, run by run.
template <bool Scale>
void substitute_streams(const SolverWork& wk, int n, real s, View1<real> ys, View1<const real> y, View1<real> x) {
  const SolverWork::LuStreams& lu = wk.lu;
  real* const xb = one_before(x, n);
  real* const ysb = Scale ? one_before(ys, n) : nullptr;
  const real* const yb = Scale ? nullptr : one_before(y, n);
  const real* const db = one_before(View1<const real>(lu.dinv), n);
  const int* rec = &lu.lruns(1);
  const real* v = lu.lval.data();
  for (; rec[0] != 0; rec += 3 + rec[2]) {
    const int i0 = rec[0], rows = rec[1], l = rec[2];
    const int* o = rec + 3;
    const bool fixed = run_dispatch(l, o, -1, [&](auto lc, auto chain) {
      v = forward_run<decltype(lc)::value, decltype(chain)::value, Scale>(i0, rows, o, v, s, ysb, yb, xb);
    });
    if (fixed) continue;
    for (int i = i0; i < i0 + rows; ++i, v += l) {
      real t = forward_start<Scale>(s, ys, y, i);
      for (int k = 0; k < l; ++k) t -= v[k] * xb[i + o[k]];
      xb[i] = t;
    }
  }
  rec = &lu.uruns(1);
  v = lu.uval.data();
  for (; rec[0] != 0; rec += 3 + rec[2]) {
    const int i0 = rec[0], rows = rec[1], l = rec[2];
    const int* o = rec + 3;
    const bool fixed = run_dispatch(l, o, 1, [&](auto lc, auto chain) {
      v = backward_run<decltype(lc)::value, decltype(chain)::value>(i0, rows, o, v, db, xb);
    });
    if (fixed) continue;
    for (int i = i0; i > i0 - rows; --i, v += l) {
      real t = xb[i];
      for (int k = 0; k < l; ++k) t -= v[k] * xb[i + o[k]];
      xb[i] = db[i] * t;
    }
  }
}

// The forward and backward substitutions with the stored factor; with Scale, y is first scaled
// by s in the forward sweep (y(i) = s y(i), as vec_scale), saving a pass over it.
template <bool Scale>
void substitute(int n, real s, View1<real> ys, View1<const real> y, View1<real> x) {
  const SolverWork& wk = solv.work;
  if (wk.lu.ok) {
    substitute_streams<Scale>(wk, n, s, ys, y, x);
    return;
  }
  View1<const real> alu = wk.alu;
  View1<const int> jlu = wk.jlu, ju = wk.ju;
  for (int i = 1; i <= n; ++i) {
    real t = forward_start<Scale>(s, ys, y, i);
    for (int k = jlu(i); k < ju(i); ++k) t -= alu(k) * x(jlu(k));
    x(i) = t;
  }
  for (int i = n; i >= 1; --i) {
    real t = x(i);
    for (int k = ju(i); k < jlu(i + 1); ++k) t -= alu(k) * x(jlu(k));
    x(i) = alu(i) * t;
  }
}

}  // namespace

void solv_lusol(int n, View1<const real> y, View1<real> x) { substitute<false>(n, 1.0f, x, y, x); }

void solv_lusol_scaled(int n, real s, View1<real> y, View1<real> x) { substitute<true>(n, s, y, y, x); }

}  // namespace tav
