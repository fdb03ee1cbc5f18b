/*
 * Keeps sets of gradient stencils, either as full per-cell tables or as shared patterns with one
 * pattern number per cell. A builder sets ndim and nsten, calls der_rec_reset, then hands in cells
 * one at a time through der_rec_put. That call stays compact while the stencils repeat and
 * otherwise converts the set through der_rec_expand, which is one-way until the next reset.
 * Readers using the accessors get the same entries in either form.
 */
#include "numerics/der_vars.hpp"

#include <cstring>

#include "grid/grid_vars.hpp"

namespace tav {

namespace {

// Flat index of entry k (from 1) of pattern p (from 0): with nsten 5, entry 3 of pattern 2 lies at
// 2 * 5 + 2 = 12.
std::size_t col(const DerCoefRec& r, int k, int p) {
  return static_cast<std::size_t>(p) * static_cast<std::size_t>(r.nsten) + static_cast<std::size_t>(k - 1);
}

// The cell that slot s names at cell i.
int slot_cell(int s, int i) { return s == 0 ? i : grid.cell2cell(s, i); }

// Pattern number of the given stencils, added when new.
int pattern_of(DerCoefRec& r, int nx, const int* sx, const real* wx, int ny, const int* sy, const real* wy) {
  // The key is the raw bytes of both counts, then slots and weights. Putting the counts first
  // keeps stencils of different lengths apart, and weights match only bit for bit, so values
  // differing by rounding make separate patterns.
  std::string key;
  key.reserve(static_cast<std::size_t>(2 + 2 * (nx + ny)) * 4);
  auto put = [&key](const void* p, std::size_t n) { key.append(static_cast<const char*>(p), n); };
  put(&nx, sizeof nx);
  put(&ny, sizeof ny);
  put(sx, sizeof(int) * static_cast<std::size_t>(nx));
  put(wx, sizeof(real) * static_cast<std::size_t>(nx));
  put(sy, sizeof(int) * static_cast<std::size_t>(ny));
  put(wy, sizeof(real) * static_cast<std::size_t>(ny));
  const auto it = r.pfind.find(key);
  if (it != r.pfind.end()) return it->second;
  const int p = static_cast<int>(r.pnx.size());
  const std::size_t ns = static_cast<std::size_t>(r.nsten);
  r.pnx.push_back(nx);
  r.pny.push_back(ny);
  // Each pattern takes a full column of nsten entries, whatever its counts, so nx and ny must not
  // exceed nsten or the writes below run past the column.
  r.psx.resize(r.psx.size() + ns, 0);
  r.psy.resize(r.psy.size() + ns, 0);
  r.pwx.resize(r.pwx.size() + ns, 0.0f);
  r.pwy.resize(r.pwy.size() + ns, 0.0f);
  for (int k = 1; k <= nx; ++k) {
    r.psx[col(r, k, p)] = sx[k - 1];
    r.pwx[col(r, k, p)] = wx[k - 1];
  }
  for (int k = 1; k <= ny; ++k) {
    r.psy[col(r, k, p)] = sy[k - 1];
    r.pwy[col(r, k, p)] = wy[k - 1];
  }
  r.pfind.emplace(std::move(key), p);
  return p;
}

// The lookup goes together with the tables, since a number left in pfind would name a pattern that
// is gone.
void drop_patterns(DerCoefRec& r) {
  r.pat.clear();
  r.pnx = {};
  r.pny = {};
  r.psx = {};
  r.psy = {};
  r.pwx = {};
  r.pwy = {};
  r.pfind = {};
}

}  // namespace

// k runs from 1 to the cell's count. In the compact form the unused entries of a column hold slot
// 0 and weight 0.
int DerCoefRec::x_cell(int k, int i) const { return compact ? slot_cell(psx[col(*this, k, pat(i))], i) : icx(k, i); }
int DerCoefRec::y_cell(int k, int i) const { return compact ? slot_cell(psy[col(*this, k, pat(i))], i) : icy(k, i); }
real DerCoefRec::x_weight(int k, int i) const { return compact ? pwx[col(*this, k, pat(i))] : wcx(k, i); }
real DerCoefRec::y_weight(int k, int i) const { return compact ? pwy[col(*this, k, pat(i))] : wcy(k, i); }

// Reads ndim and nsten from the record, so both must be set beforehand; the correction tables are
// left alone.
void der_rec_reset(DerCoefRec& r, bool full) {
  const int nd = r.ndim, ns = r.nsten;
  drop_patterns(r);
  for (Array1<int>* a : {&r.ncx, &r.ncy}) a->clear();
  for (Array2<int>* a : {&r.icx, &r.icy}) a->clear();
  for (Array2<real>* a : {&r.wcx, &r.wcy}) a->clear();
  r.compact = !full;
  if (full) {
    r.ncx.resize(nd);
    r.ncy.resize(nd);
    r.icx.resize(ns, nd);
    r.icy.resize(ns, nd);
    r.wcx.resize(ns, nd);
    r.wcy.resize(ns, nd);
  } else {
    r.pat.resize(nd);
    // Has to be the first pattern added after the drop, so that it gets number 0.
    pattern_of(r, 0, nullptr, nullptr, 0, nullptr, nullptr);  // pattern 0: no entries
  }
}

// The full tables are filled in a separate record because the accessors still read the patterns of
// r; only then are these dropped and the tables swapped in.
void der_rec_expand(DerCoefRec& r) {
  if (!r.compact) return;
  DerCoefRec f;
  f.ndim = r.ndim;
  f.nsten = r.nsten;
  der_rec_reset(f, true);
  for (int i = 1; i <= r.ndim; ++i) {
    f.ncx(i) = r.x_count(i);
    f.ncy(i) = r.y_count(i);
    for (int k = 1; k <= f.ncx(i); ++k) {
      f.icx(k, i) = r.x_cell(k, i);
      f.wcx(k, i) = r.x_weight(k, i);
    }
    for (int k = 1; k <= f.ncy(i); ++k) {
      f.icy(k, i) = r.y_cell(k, i);
      f.wcy(k, i) = r.y_weight(k, i);
    }
  }
  drop_patterns(r);
  r.compact = false;
  r.ncx.swap(f.ncx);
  r.ncy.swap(f.ncy);
  r.icx.swap(f.icx);
  r.icy.swap(f.icy);
  r.wcx.swap(f.wcx);
  r.wcy.swap(f.wcy);
}

void der_rec_put(DerCoefRec& r, int i, int nx, const int* sx, const int* cx, const real* wx, int ny, const int* sy,
                 const int* cy, const real* wy) {
  if (r.compact) {
    bool named = true;
    // The range test comes before slot_cell, so cell2cell is not read for a slot outside
    // 0..nmaxfaces.
    for (int k = 0; k < nx; ++k) named = named && sx[k] >= 0 && sx[k] <= grid.nmaxfaces && slot_cell(sx[k], i) == cx[k];
    for (int k = 0; k < ny; ++k) named = named && sy[k] >= 0 && sy[k] <= grid.nmaxfaces && slot_cell(sy[k], i) == cy[k];
    if (named) {
      // Patterns that no cell uses any longer stay counted, so repeated rebuilds also move a set
      // towards the limit: with ndim 1000 it is 516, and the 517th pattern triggers the expansion.
      r.pat(i) = pattern_of(r, nx, sx, wx, ny, sy, wy);
      // A pattern costs about as much as one cell's full tables: once they stop repeating the
      // compact form saves nothing.
      if (r.pnx.size() <= static_cast<std::size_t>(r.ndim / 2 + 16)) return;
    }
    der_rec_expand(r);
  }
  // Entries beyond the new counts keep their old values, so readers must stop at ncx and ncy.
  r.ncx(i) = nx;
  r.ncy(i) = ny;
  for (int k = 1; k <= nx; ++k) {
    r.icx(k, i) = cx[k - 1];
    r.wcx(k, i) = wx[k - 1];
  }
  for (int k = 1; k <= ny; ++k) {
    r.icy(k, i) = cy[k - 1];
    r.wcy(k, i) = wy[k - 1];
  }
}

DerVars der;

std::string_view der_scheme_name(int code) {
  return code >= 0 && code < static_cast<int>(der_scheme_names.size()) ? der_scheme_names[code] : "";
}

std::string_view der_limiter_name(int code) {
  return code >= 0 && code < static_cast<int>(der_limiter_names.size()) ? der_limiter_names[code] : "";
}

}  // namespace tav
