#include "numerics/der_setup.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/fixfmt.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_coef.hpp"
#include "numerics/der_ext_stencil.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"

namespace tav {

namespace {

// Card values of the schemes, codes 1..8: the short name first, then the long names.
struct SchemeCard {
  int code;
  std::string_view value;
};
constexpr SchemeCard kSchemeCards[] = {
    {kDerCbgg, "CBGG"},
    {kDerCbgg, "CELL-BASED_GREEN-GAUSS"},
    {kDerCbgg, "CELL_BASED_GREEN_GAUSS"},
    {kDerCbggcr, "CBGGCR"},
    {kDerCbggcr, "CELL-BASED_GREEN-GAUSS_CELL-RECON"},
    {kDerCbggfr, "CBGGFR"},
    {kDerCbggfr, "CELL-BASED_GREEN-GAUSS_FACE-RECON"},
    {kDerCbgglr, "CBGGLR"},
    {kDerCbgglr, "CELL-BASED_GREEN-GAUSS_LINEAR"},
    {kDerNbgg, "NBGG"},
    {kDerNbgg, "NODE-BASED_GREEN-GAUSS"},
    {kDerCbwlsfs, "CBWLSFS"},
    {kDerCbwlsfs, "CELL-BASED_WEIGHTED-LEAST-SQUARES"},
    {kDerCbwlsns, "CBWLSNS"},
    {kDerCbwlsns, "EXTENDED_CELL-BASED_LEAST-SQUARES"},
    {kDerCbfd, "CBFD"},
    {kDerCbfd, "CELL-BASED_FINITE-DIFFERENCE"},
};

// Schemes for which stencils are built; the others would leave every derivative zero.
bool scheme_built(int code) {
  return code == kDerCbgg || code == kDerCbggcr || code == kDerCbwlsfs || code == kDerCbfd;
}

// The item after the card name, up to `maxlen` characters; empty when there is none.
std::string card_word(const std::string& line, std::size_t maxlen) {
  std::string name, word;
  ListReader rd(line);
  rd(name, 37)(word, maxlen);
  return word;
}

void read_scheme(CardFile& cards, const std::string& card) {
  const std::string line = rtrim(card_reread_line(cards));
  const std::string value = card_word(line, 37);
  int code = -1;
  for (const SchemeCard& s : kSchemeCards)
    if (value == s.value) {
      code = s.code;
      break;
    }
  if (code < 0)
    diag_print_error("Invalid spatial derivative method or scheme", "  Card: " + card,
                     "  Value: " + (value.empty() ? std::string("(none)") : value), card_line_ref(cards));
  // These schemes have names but no stencils in this model: every gradient would be zero.
  if (!scheme_built(code))
    diag_print_error("Spatial derivative scheme not available: " + value, "  Card: " + card,
                     "  Available schemes: CBGG, CBGGCR, CBWLSFS, CBFD", card_line_ref(cards));
  der.scheme = code;
}

// An integer after the card name, with the numerics' own message for one that is not.
void read_integer(CardFile& cards, int& value) {
  const std::string line = rtrim(card_reread_line(cards));
  std::string name, item;
  int v = 0;
  ListReader rd(line);
  rd(name, 37)(v);
  if (rd.status() == kReadEnd) diag_print_error("Invalid Card Specification: ", line, "  Missing Card Value", card_line_ref(cards));
  if (rd.status() != kReadOk) {
    ListReader again(line);
    again(name, 37)(item);
    diag_print_error("Invalid Card Specification: ", line, "  Card value is not an integer: " + item, card_line_ref(cards));
  }
  value = v;
}

void read_limiter(CardFile& cards, const std::string& card) {
  const std::string line = rtrim(card_reread_line(cards));
  const std::string value = card_word(line, 37);
  for (int code = 0; code < static_cast<int>(der_limiter_names.size()); ++code)
    if (value == der_limiter_names[static_cast<std::size_t>(code)]) {
      der.limiter = code;
      return;
    }
  diag_print_warning("Invalid value for card: " + card, "  Value: " + (value.empty() ? std::string("(none)") : value),
                     "  Slope limiter stays " + std::string(der_limiter_name(der.limiter)), card_line_ref(cards));
}

// Runs the builders of the current scheme over the first nlist cells of list.
void build(DerCoefRec& rec, int nlist, const Array1<int>& list, View1<const int> iwet) {
  switch (der.scheme) {
    case kDerCbgg:
      der_coef_cbgg(rec, nlist, list, iwet);
      break;
    case kDerCbggcr:
      der_coef_cbgg(rec, nlist, list, iwet);
      der_coef_cr(rec, nlist, list, iwet);
      break;
    case kDerCbwlsfs:
      der_coef_wls(rec, nlist, list, iwet);
      break;
    case kDerCbfd:
      der_coef_cbfd(rec, nlist, list, iwet);
      break;
    default:
      break;  // no stencils: every count stays zero
  }
}

// Spacing ratios (x(i) - x(W)) / (x(E) - x(i)) and (y(i) - y(S)) / (y(N) - y(i)) of the simple
// cells (faces north, east, south, west) and of the joint cells (for each side the last face in
// face order).
void spacing_ratios() {
  const GridVars& g = grid;
  auto ratios = [&](int i, int n, int e, int s, int w) {
    der.rgx(i) = (g.x(i) - g.x(w)) / (g.x(e) - g.x(i));
    der.rgy(i) = (g.y(i) - g.y(s)) / (g.y(n) - g.y(i));
  };
  for (int m = 1; m <= g.ncellsimple; ++m) {
    const int i = g.geom_idsimple(m);
    ratios(i, g.cell2cell(1, i), g.cell2cell(2, i), g.cell2cell(3, i), g.cell2cell(4, i));
  }
  for (int m = 1; m <= g.ncelljoint; ++m) {
    const int i = g.geom_idjoint(m);
    int side[5] = {0, i, i, i, i};
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int c = g.geom_idir(k, i);
      if (c >= 1 && c <= 4) side[c] = g.cell2cell(k, i);
    }
    ratios(i, side[1], side[2], side[3], side[4]);
  }
}

}  // namespace

namespace {

constexpr CardReaders kDerReaders = [] {
  CardReaders r = kCardReaders;
  r.count = read_integer;
  return r;
}();

constexpr CardRow<DerVars> kDerRows[] = {
    card_int({"INVERSE_DISTANCE_POWER"}, &DerVars::idpow, 1).clamped(CardRange{0.0f, 2.0f})
        .says("power of the inverse-distance weights of the derivative stencils"),
};

enum class DerCard { Scheme, Limiter };

constexpr CardSpecial<DerCard> kDerSpecials[] = {
    {{"SPATIAL_DERIVATIVE_METHOD", "SPATIAL_DERIVATIVE_SCHEME", "SPATIAL_DERIVATIVE", "SPATIAL_DERIVATIVES"},
     DerCard::Scheme, "spatial derivative scheme: CBGG, CBGGCR, CBWLSFS or CBFD"},
    {{"SLOPE_LIMITER"}, DerCard::Limiter, "slope limiter by name (an unknown name keeps the limiter)"},
};

}  // namespace

void der_default() {
  card_rows_default(kDerRows, der);
  der.scheme = kDerCbggcr;
  der.limiter = kLimNone;
}

void der_cards(CardFile& cards, const std::string& card_name, bool& found) {
  found = true;
  const std::string card = rtrim(card_name);
  if (card_rows_take<kDerRows>(cards, card, der, kDerReaders)) return;
  const CardSpecial<DerCard>* c = card_find<kDerSpecials>(card);
  if (!c) found = false;
  else if (c->card == DerCard::Scheme) read_scheme(cards, card);
  else read_limiter(cards, card);
}

std::vector<CardDoc> der_card_reference() {
  return card_reference(kDerRows, kDerSpecials);
}

void der_alloc_rec(DerCoefRec& rec) {
  const GridVars& g = grid;
  const int nd = rec.ndim;
  // Polygonal cells reach cells beyond their faces: their stencils take the full tables.
  der_rec_reset(rec, g.ncellpoly > 0);
  if (rec.scheme == kDerCbggcr) {
    rec.nsten_cr = g.nmaxfaces + 1;
    rec.ncrx.resize(nd);
    rec.ncry.resize(nd);
    rec.icrx.resize(rec.nsten_cr, nd);
    rec.icry.resize(rec.nsten_cr, nd);
    rec.wcrxy.resize(rec.nsten_cr, nd);
    rec.wcryx.resize(rec.nsten_cr, nd);
    if (g.ncellpoly > 0) {
      rec.wcrxx.resize(rec.nsten_cr, nd);
      rec.wcryy.resize(rec.nsten_cr, nd);
    }
  }
}

void der_alloc() {
  const GridVars& g = grid;
  der_alloc_rec(der.opts);
  der_alloc_rec(der.opts2);
  der.list.resize(g.ncellsD);
  for (int i = 1; i <= g.ncellsD; ++i) der.list(i) = i;
  der.nlist = g.ncells;
  der.mark.resize(g.ncellsD);
  // The ratio limiters visit simple and joint cells and read their spacing ratios there.
  if (der.limiter > 0 && (g.ncellsimple > 0 || g.ncelljoint > 0)) {
    der.rgx.resize(g.ncellsD);
    der.rgy.resize(g.ncellsD);
    der.rgx.fill(1.0f);
    der.rgy.fill(1.0f);
  } else {
    der.rgx.clear();
    der.rgy.clear();
  }
  if (der.scheme == kDerCbggcr)
    for (Array1<real>* a : {&der.work1, &der.work2, &der.work3, &der.work4}) a->resize(g.ncellsD);
}

void der_init(View1<const int> iwet, View1<const int> iwet1, bool skew_corr) {
  const GridVars& g = grid;
  // The wet/dry-aware stencils read the wet flags of every cell, ghost cells included.
  if (iwet.size() < g.ncellsD || iwet1.size() < g.ncellsD)
    diag_print_error("Problem initializing spatial derivatives", "  The wet flags of the flow state are missing");

  der.opts.wetdry = 0;
  der.opts2.wetdry = 1;

  // Green-Gauss needs no reconstruction where every face centre lies on the line of centres.
  if (der.scheme == kDerCbggcr && ((g.ncelljoint == 0 && g.ncellpoly == 0) || !skew_corr))
    der.scheme = kDerCbgg;

  int nsten;
  if (g.ncellsimple == g.ncells)
    nsten = g.nmaxsub + 1;
  else if (g.ncelljoint > 0)
    nsten = g.nmaxfaces + 1;
  else
    nsten = g.nmaxfaces + 1 + der_ext_limit(g);
  for (DerCoefRec* r : {&der.opts, &der.opts2}) {
    r->scheme = der.scheme;
    r->ndim = g.ncellsD;
    r->nsten = nsten;
    r->nsten_cr = 0;
  }

  der_alloc();
  build(der.opts, der.nlist, der.list, iwet);
  build(der.opts2, der.nlist, der.list, iwet);
  der_update_wetdry(iwet, iwet1);
  if (der.rgx.allocated()) spacing_ratios();
}

const DerCoefRec& der_all_wet() {
  DerCoefRec& r = der.opts;
  if (r.ndim > 0 && !r.ncx.allocated() && !r.pat.allocated()) {
    // Its stencils depend on the grid alone: no wet flag is read.
    Array1<int> all(grid.ncells);
    for (int i = 1; i <= grid.ncells; ++i) all(i) = i;
    der_alloc_rec(r);
    build(r, grid.ncells, all, View1<const int>());
  }
  return r;
}

void der_release_all_wet() {
  DerCoefRec& r = der.opts;
  for (Array1<int>* a : {&r.ncx, &r.ncy, &r.ncrx, &r.ncry, &r.pat}) a->clear();
  for (Array2<int>* a : {&r.icx, &r.icy, &r.icrx, &r.icry}) a->clear();
  for (Array2<real>* a : {&r.wcx, &r.wcy, &r.wcrxy, &r.wcryx, &r.wcrxx, &r.wcryy}) a->clear();
  r.pnx = r.pny = r.psx = r.psy = {};
  r.pwx = r.pwy = {};
  r.pfind = {};
  r.compact = false;
}

void der_update_renew() {
  Array1<int> list(der.list.size()), mark(der.mark.size());
  der.list.swap(list);
  der.mark.swap(mark);
  der.nlist = 0;
}

void der_update_wetdry(View1<const int> iwet, View1<const int> iwet1) {
  const GridVars& g = grid;
  Array1<int>& mark = der.mark;
  int n = 0;
  // Marks the active cells whose stencils change: a cell whose wet flag changed and its face
  // neighbours. The flags are cleared again below, so a step without changes costs one pass.
  // Bit 1 of a flag: the cell is in the list; bit 2: its own wet flag changed.
  auto add = [&](int c) {
    if (c >= 1 && c <= g.ncells && (mark(c) & 1) == 0) {
      mark(c) |= 1;
      der.list(++n) = c;
    }
  };
  for (int i = 1; i <= g.ncells; ++i) {
    if (iwet(i) == iwet1(i)) continue;
    add(i);
    mark(i) |= 2;
    for (int k = 1; k <= g.ncface(i); ++k) add(g.cell2cell(k, i));
  }
  // The least-squares stencils of polygonal cells also reach the cells that share only a node:
  // a cell whose extended stencil holds a cell that wetted or dried must be rebuilt as well, or
  // it would keep reading a dry cell's value (or keep ignoring a wetted one).
  if (n > 0 && der.scheme == kDerCbwlsfs && g.ncellpoly >= 1) {
    const int limit = der_ext_limit(g);
    for (int j = 1; j <= g.ncells; ++j) {
      const int next = std::min(der_ext_count(g, j), limit);
      for (int m = 1; m <= next; ++m) {
        const int c = der_ext_cell(g, m, j);
        if (c >= 1 && c <= g.ncells && (mark(c) & 2) != 0) {
          add(j);
          break;
        }
      }
    }
  }
  std::sort(der.list.data(), der.list.data() + n);
  for (int j = 1; j <= n; ++j) mark(der.list(j)) = 0;
  der.nlist = n;
  if (n > 0) build(der.opts2, der.nlist, der.list, iwet);
}

}  // namespace tav
