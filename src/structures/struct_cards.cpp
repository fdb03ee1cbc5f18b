#include "structures/struct_cards.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_blocks.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "structures/struct_vars.hpp"

namespace tav {

namespace {

// Card limits of the blocks (a card whose values run on over further lines counts once).
constexpr int kLineBlockCards = 30;
constexpr int kCulvertBlockLines = 20;
constexpr int kRubbleBlockLines = 10;
// Largest count a structure card may give: far beyond any grid, and small enough that a mistyped
// count cannot exhaust the memory.
constexpr int kMaxCount = 10000000;

[[noreturn]] void bad(const CardFile& cards, const std::string& card, const std::string& what) {
  diag_print_error("Invalid Card Specification: " + card, "  " + what, card_line_ref(cards));
}

// Reads the values of the card line just read again from its start: the card name (cut to
// namelen characters), then the items in order through the callbacks, going on over further
// lines when the line runs out. A value that is missing or cannot be read stops the run.
class CardValues {
 public:
  CardValues(CardFile& cards, const std::string& card, std::size_t namelen)
      : cards_(cards), card_(card), rd_((cards.backspace(), cards)) {
    std::string name;
    rd_.text(name, namelen);
  }
  ~CardValues() { rd_.finish(); }
  template <class T>
  T get() {
    T v{};
    rd_(v);
    check();
    return v;
  }
  // A real that must lie within `range` (in `unit`): one outside stops the run naming the card.
  real within(const CardRange& range, std::string_view unit = {}) {
    const real v = get<real>();
    card_check_range(cards_, card_, v, range, unit);
    return v;
  }
  std::string word(std::size_t maxlen) {
    std::string w;
    rd_.text(w, maxlen);
    check();
    return w;
  }
  // The method of a tide gate or weir: 1 (blocked cells with face discharges) or 2 (friction in
  // the cells); any other number would leave the cells blocked with no flow through them.
  StructMethod method() {
    const int m = get<int>();
    if (m != 1 && m != 2) bad(cards_, card_, "The method must be 1 or 2: " + std::to_string(m));
    return static_cast<StructMethod>(m);
  }
  // A count: whole, at least lo, and at most kMaxCount.
  int count(int lo) {
    const int n = get<int>();
    if (n < lo || n > kMaxCount)
      bad(cards_, card_, "The count must be " + std::to_string(lo) + " to " + std::to_string(kMaxCount) + ": " +
                             std::to_string(n));
    return n;
  }

 private:
  void check() {
    if (rd_.status() == kReadEnd) bad(cards_, card_, "The card ends before all of its values are read");
    if (!rd_.ok())
      bad(cards_, card_,
          (rd_.out_of_range() ? "Card value is out of range: " : "Card value is not a number: ") + rd_.bad_item());
  }
  CardFile& cards_;
  const std::string& card_;
  ListReader rd_;
};

template <class T>
void read_into(CardValues& v, Array1<T>& a, int first, int last) {
  for (int i = first; i <= last; ++i) a(i) = v.get<T>();
}

// Physical ranges of structure values: sizes that divide (widths, heights, lengths, rock
// diameters), coefficients and losses that may vanish, and the porosity of a mound, which holds
// both rock and pores.
constexpr CardRange kSize = kCardPositive;
constexpr CardRange kCoef = kCardNonNegative;
constexpr CardRange kPorosity{0.0f, 1.0f, true, true};

void read_into(CardValues& v, Array1<real>& a, int first, int last, const CardRange& range,
               std::string_view unit = {}) {
  for (int i = first; i <= last; ++i) a(i) = v.within(range, unit);
}

// The first word of a block line (cut to namelen characters); empty for a blank line.
std::string line_card(const std::string& line, std::size_t namelen) {
  std::string card;
  ListReader rd(line);
  rd.text(card, namelen);
  return card;
}

// A card of a block that needs a count given by an earlier card of the block.
void need(bool have, const CardFile& cards, const std::string& card, const std::string& count_card) {
  if (!have) bad(cards, card, "The card must come after " + count_card);
}

// --- Tide gates and weirs --------------------------------------------------------------------

void size_lines(StructLineRec& r, int n, bool gate) {
  r.n = n;
  r.cell_start = Array1<int>(0, n);
  r.orient_in = Array1<int>(n);
  r.orient = Array1<int>(n);
  r.orient_back = Array1<int>(n);
  r.flow_coef = Array2<real>(n, 2);
  r.meth = Array1<StructMethod>(n);
  r.flow = Array1<real>(n);
  if (gate) {
    r.open_height = Array1<real>(n);
    r.bottom_elev = Array1<real>(n);
  } else {
    r.type = Array1<int>(n);
    r.crest_elev = Array1<real>(n);
  }
}

void size_entries(StructLineRec& r) {
  const int ne = r.cell_start(r.n);
  r.cells = Array1<int>(ne);
  r.dist_coef = Array1<real>(ne);
  r.open = Array1<int>(ne);
  r.q = Array1<real>(ne);
  r.dq_up = Array1<real>(ne);
  r.dq_down = Array1<real>(ne);
}

// Running totals as they stand (single cards): never decreasing, from at least 0.
void read_totals(CardValues& v, Array1<int>& start, int n, const CardFile& cards, const std::string& card) {
  start(0) = 0;
  for (int s = 1; s <= n; ++s) {
    start(s) = v.get<int>();
    if (start(s) < start(s - 1) || start(s) > kMaxCount)
      bad(cards, card, "Running totals must not decrease: " + std::to_string(start(s)));
  }
}

// METH: the front side is the orientation read, the back side its opposite.
void set_sides(StructLineRec& r) {
  for (int s = 1; s <= r.n; ++s) {
    r.orient(s) = r.orient_in(s);
    r.orient_back(s) = struct_opposite(r.orient_in(s));
  }
  r.dq_up.fill(0.0f);
  r.dq_down.fill(0.0f);
}

// Unknown card inside a tide-gate, schedule or weir block: a warning and a pause, then the next line.
void unknown_in_block(const std::string& card) {
  console_line("WARNING: Card " + pad(card, 34) + " not found");
  diag_pause();
}

// SCHEDULE_BEGIN ... SCHEDULE_END inside a tide-gate block.
void schedule_block(CardFile& cards, StructLineRec& g) {
  const int begin_line = cards.line_number();
  g.op_type = Array1<GateOperation>(g.n);
  g.ctrl_start = Array1<int>(0, g.n);
  g.schedule = true;
  bool have_ctrl = false;
  int p = 0;
  for (int n = 1; n <= kLineBlockCards; ++n) {
    std::string line;
    if (!cards.read_line(line)) card_block_unended(cards, "SCHEDULE_BEGIN", "SCHEDULE_END", begin_line);
    const std::string card = line_card(line, 34);
    if (card.empty() || card[0] == '!' || card[0] == '#') continue;
    const int total = g.ctrl_start(g.n);
    if (card == "OPERATION_TYPE") {
      CardValues v(cards, card, 34);
      for (int s = 1; s <= g.n; ++s) {
        const std::string w = v.word(100).substr(0, 3);
        g.op_type(s) = w == "REG"   ? GateOperation::kRegular
                       : w == "DES" ? GateOperation::kDesignated
                       : w == "EBB" ? GateOperation::kEbb
                                    : GateOperation::kAlwaysOpen;
      }
    } else if (card == "NUM_CONTROL_ELEMENT") {
      CardValues v(cards, card, 34);
      for (int s = 1; s <= g.n; ++s) g.ctrl_start(s) = g.ctrl_start(s - 1) + v.count(0);
      if (g.ctrl_start(g.n) > kMaxCount) bad(cards, card, "Too many control elements");
      g.ctrl = Array1<real>(g.ctrl_start(g.n));
      have_ctrl = true;
      p = 0;
    } else if (card == "REG_START_TIME" || card == "REG_OPEN_FREQUENCY" || card == "REG_OPEN_DURATION") {
      need(have_ctrl, cards, card, "NUM_CONTROL_ELEMENT");
      if (p + 1 > total) bad(cards, card, "More control elements than NUM_CONTROL_ELEMENT gives");
      CardValues v(cards, card, 34);
      // An opening lasts no negative time (the period is checked with the whole schedule).
      g.ctrl(++p) = card == "REG_OPEN_DURATION" ? v.within(kCoef, "h") : v.get<real>();
    } else if (card == "DES_START_TIME" || card == "DES_OPEN_DURATION") {
      need(have_ctrl, cards, card, "NUM_CONTROL_ELEMENT");
      if (p + 1 > total) bad(cards, card, "More control elements than NUM_CONTROL_ELEMENT gives");
      ++p;
      CardValues v(cards, card, 34);
      for (int i = p; i <= total; i += 2) g.ctrl(i) = card == "DES_OPEN_DURATION" ? v.within(kCoef, "h") : v.get<real>();
    } else if (card == "SCHEDULE_END" || card == "END") {
      return;
    } else {
      unknown_in_block(card);
    }
  }
}

// TIDE_GATE_BEGIN ... TIDE_GATE_END, or WEIR_BEGIN ... WEIR_END.
void line_block(CardFile& cards, StructLineRec& r, bool gate) {
  const int begin_line = cards.line_number();
  const std::string count_card = gate ? "NUMBER_TIDE_GATE" : "NUMBER_WEIRS";
  const std::string cells_card = gate ? "NUM_CELL_TIDE_GATE" : "NUM_CELL_WEIRS";
  bool have_n = false, have_cells = false, have_orient = false;
  for (int n = 1; n <= kLineBlockCards; ++n) {
    std::string line;
    if (!cards.read_line(line))
      card_block_unended(cards, gate ? "TIDE_GATE_BEGIN" : "WEIR_BEGIN", gate ? "TIDE_GATE_END" : "WEIR_END",
                         begin_line);
    const std::string card = line_card(line, 34);
    if (card.empty() || card[0] == '!' || card[0] == '#') continue;
    if (card == count_card) {
      // A block gives at least one structure, each of at least one cell.
      CardValues v(cards, card, 34);
      size_lines(r, v.count(1), gate);
      have_n = true;
    } else if (card == cells_card) {
      need(have_n, cards, card, count_card);
      CardValues v(cards, card, 34);
      r.cell_start(0) = 0;
      for (int s = 1; s <= r.n; ++s) r.cell_start(s) = r.cell_start(s - 1) + v.count(1);
      if (r.cell_start(r.n) > kMaxCount) bad(cards, card, "Too many cells");
      size_entries(r);
      have_cells = true;
    } else if (card == "CELLS" || card == "DISTRIBUTION_COEFFICIENT") {
      need(have_cells, cards, card, cells_card);
      CardValues v(cards, card, 34);
      if (card == "CELLS")
        read_into(v, r.cells, 1, r.cell_start(r.n));
      else
        read_into(v, r.dist_coef, 1, r.cell_start(r.n), kCoef);
    } else if (card == "ORIENTATION" || card == "FLOW_COEFFICIENT" || card == "METH" ||
               (gate && (card == "OPEN_HEIGHT" || card == "BOTTOM_ELEVATION")) ||
               (!gate && (card == "TYPE" || card == "CREST_ELEVATION"))) {
      need(have_n, cards, card, count_card);
      if (card == "METH") need(have_orient, cards, card, "ORIENTATION");
      CardValues v(cards, card, 34);
      if (card == "ORIENTATION") {
        read_into(v, r.orient_in, 1, r.n);
        have_orient = true;
      } else if (card == "FLOW_COEFFICIENT") {
        for (int s = 1; s <= r.n; ++s) {
          r.flow_coef(s, 1) = v.within(kCoef);
          r.flow_coef(s, 2) = v.within(kCoef);
        }
      } else if (card == "METH") {
        for (int s = 1; s <= r.n; ++s) r.meth(s) = v.method();
        set_sides(r);
      } else if (card == "OPEN_HEIGHT") {
        read_into(v, r.open_height, 1, r.n, kCoef, "m");
      } else if (card == "BOTTOM_ELEVATION") {
        read_into(v, r.bottom_elev, 1, r.n);
      } else if (card == "TYPE") {
        read_into(v, r.type, 1, r.n);
      } else {
        read_into(v, r.crest_elev, 1, r.n);
      }
    } else if (gate && card == "SCHEDULE_BEGIN") {
      need(have_n, cards, card, count_card);
      if (r.schedule) bad(cards, card, "A tide gate block holds one SCHEDULE_BEGIN block");
      schedule_block(cards, r);
    } else if (card == (gate ? "TIDE_GATE_END" : "WEIR_END") || card == "END") {
      return;
    } else {
      unknown_in_block(card);
    }
  }
}

// TIDE_GATE and WEIR: the count, the running totals, the cells and distribution coefficients,
// then the values of each structure in turn.
void line_card_single(CardFile& cards, const std::string& card, StructLineRec& r, bool gate) {
  CardValues v(cards, card, 37);
  const int n = v.get<int>();
  if (n <= 0) return;
  if (n > kMaxCount) bad(cards, card, "The count is too large: " + std::to_string(n));
  size_lines(r, n, gate);
  read_totals(v, r.cell_start, n, cards, card);
  size_entries(r);
  const int ne = r.cell_start(n);
  read_into(v, r.cells, 1, ne);
  read_into(v, r.dist_coef, 1, ne, kCoef);
  for (int s = 1; s <= n; ++s) {
    r.orient_in(s) = v.get<int>();
    if (!gate) r.type(s) = v.get<int>();
    r.flow_coef(s, 1) = v.within(kCoef);
    r.flow_coef(s, 2) = v.within(kCoef);
    if (gate) {
      r.open_height(s) = v.within(kCoef, "m");
      r.bottom_elev(s) = v.get<real>();
    } else {
      r.crest_elev(s) = v.get<real>();
    }
    r.meth(s) = v.method();
  }
  set_sides(r);
}

// TIDE_GATE_OPERATION_SCHEDULE: the operation codes, the running totals of the control elements
// and the control elements.
void schedule_card(CardFile& cards, const std::string& card) {
  StructLineRec& g = structs.gate;
  if (g.n <= 0) bad(cards, card, "The card must come after TIDE_GATE");
  if (g.schedule) bad(cards, card, "The tide gates already have a schedule");
  CardValues v(cards, card, 37);
  g.op_type = Array1<GateOperation>(g.n);
  g.ctrl_start = Array1<int>(0, g.n);
  for (int s = 1; s <= g.n; ++s) {
    const int code = v.get<int>();
    if (code < 1 || code > 4)
      bad(cards, card, "Gate " + std::to_string(s) + ": the operation code must be 1 to 4: " + std::to_string(code));
    g.op_type(s) = static_cast<GateOperation>(code);
  }
  read_totals(v, g.ctrl_start, g.n, cards, card);
  g.ctrl = Array1<real>(g.ctrl_start(g.n));
  read_into(v, g.ctrl, 1, g.ctrl_start(g.n));
  g.schedule = true;
}

// --- Culverts --------------------------------------------------------------------------------

void size_culverts(StructCulvertRec& c, int n) {
  c.n = n;
  c.cells = Array2<int>(n, 2);
  for (Array1<real>* a : {&c.radius, &c.width, &c.height, &c.length, &c.darcy, &c.manning, &c.invert_bay,
                          &c.invert_sea, &c.entry_loss_bay, &c.entry_loss_sea, &c.exit_loss_bay, &c.exit_loss_sea,
                          &c.angle_bay, &c.angle_sea, &c.q, &c.dq_bay, &c.dq_sea, &c.vel})
    *a = Array1<real>(n);
  c.type = Array1<CulvertShape>(n);
  c.flap_gate = Array1<FlapGate>(n);
}

// Defaults of the culvert block.
void culvert_defaults(StructCulvertRec& c) {
  c.type.fill(CulvertShape::kBox);
  c.flap_gate.fill(FlapGate::kOff);
  c.darcy.fill(0.04f);
  c.manning.fill(0.02f);
  for (Array1<real>* a : {&c.entry_loss_bay, &c.entry_loss_sea, &c.exit_loss_bay, &c.exit_loss_sea}) a->fill(0.5f);
}

// Pairs (bay, sea) of a culvert card.
void read_pairs(CardValues& v, Array1<real>& bay, Array1<real>& sea, int n, real lo, real scale) {
  for (int j = 1; j <= n; ++j) {
    bay(j) = std::max(v.get<real>() * scale, lo);
    sea(j) = std::max(v.get<real>() * scale, lo);
  }
}

// A culvert joins two cells: one from a cell to itself would move no water and take its
// discharge out of and back into the same cell.
void two_ends(const StructCulvertRec& c, int j, const CardFile& cards, const std::string& card) {
  if (c.cells(j, 1) == c.cells(j, 2))
    bad(cards, card, "Culvert " + std::to_string(j) + " joins cell " + std::to_string(c.cells(j, 1)) +
                         " to itself: its bay cell and sea cell must differ");
}

constexpr real kNoLimit = -3.0e38f;
constexpr real kDegToRad = 0.017453292f;

void culvert_block(CardFile& cards) {
  const int begin_line = cards.line_number();
  StructCulvertRec& c = structs.culv;
  bool have_n = false;
  for (int n = 1; n <= kCulvertBlockLines; ++n) {
    std::string line;
    if (!cards.read_line(line)) card_block_unended(cards, "CULVERT_BEGIN", "CULVERT_END", begin_line);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    const std::string card = line_card(line, 37);
    if (card.empty()) continue;
    if (card == "CULVERT_END" || card == "END") return;
    if (card == "NUMBER_CULVERTS") {
      CardValues v(cards, card, 37);
      size_culverts(c, v.count(1));
      culvert_defaults(c);
      have_n = true;
      continue;
    }
    static constexpr std::string_view kKnown[] = {
        "CELLS",  "TYPE",   "FLAP_GATE",         "RADIUS",           "WIDTH",          "HEIGHT",
        "LENGTH", "DARCY_FRICTION_FACTOR", "MANNINGS_COEFFICIENT", "INVERT_ELEVATIONS",
        "ENTRY_HEAD_LOSSES", "EXIT_HEAD_LOSSES", "OUTFLOW_ANGLES"};
    bool known = false;
    for (std::string_view k : kKnown) known = known || card == k;
    if (!known) {
      console_line("WARNING: Card " + card + " not found");
      continue;
    }
    need(have_n, cards, card, "NUMBER_CULVERTS");
    CardValues v(cards, card, 37);
    for (int j = 1; j <= c.n; ++j) {
      if (card == "CELLS") {
        c.cells(j, 1) = v.get<int>();
        c.cells(j, 2) = v.get<int>();
        two_ends(c, j, cards, card);
      } else if (card == "TYPE") {
        c.type(j) = v.word(200).substr(0, 3) == "CIR" ? CulvertShape::kCircular : CulvertShape::kBox;
      } else if (card == "FLAP_GATE") {
        c.flap_gate(j) = v.word(200).substr(0, 2) == "ON" ? FlapGate::kOn : FlapGate::kOff;
      } else if (card == "RADIUS") {
        c.radius(j) = v.within(kSize, "m");
        c.width(j) = 2.0f * c.radius(j);
      } else if (card == "WIDTH") {
        c.width(j) = v.within(kSize, "m");
        c.radius(j) = 0.5f * c.width(j);
      } else if (card == "HEIGHT") {
        c.height(j) = v.within(kSize, "m");
      } else if (card == "LENGTH") {
        c.length(j) = v.within(kSize, "m");
      } else if (card == "DARCY_FRICTION_FACTOR") {
        c.darcy(j) = std::max(v.get<real>(), 0.001f);
      } else if (card == "MANNINGS_COEFFICIENT") {
        c.manning(j) = std::max(v.get<real>(), 0.001f);
      }
    }
    if (card == "INVERT_ELEVATIONS") read_pairs(v, c.invert_bay, c.invert_sea, c.n, kNoLimit, 1.0f);
    if (card == "ENTRY_HEAD_LOSSES") read_pairs(v, c.entry_loss_bay, c.entry_loss_sea, c.n, 0.0f, 1.0f);
    if (card == "EXIT_HEAD_LOSSES") read_pairs(v, c.exit_loss_bay, c.exit_loss_sea, c.n, 0.0f, 1.0f);
    if (card == "OUTFLOW_ANGLES") read_pairs(v, c.angle_bay, c.angle_sea, c.n, kNoLimit, kDegToRad);
  }
}

// CULVERT: the count, then the seventeen values of each culvert; no default and no lower limit.
void culvert_card(CardFile& cards, const std::string& card) {
  StructCulvertRec& c = structs.culv;
  CardValues v(cards, card, 37);
  const int n = v.get<int>();
  if (n <= 0) return;
  if (n > kMaxCount) bad(cards, card, "The count is too large: " + std::to_string(n));
  size_culverts(c, n);
  constexpr real kPi = 3.1415927f;
  for (int j = 1; j <= n; ++j) {
    c.cells(j, 1) = v.get<int>();
    c.cells(j, 2) = v.get<int>();
    two_ends(c, j, cards, card);
    c.type(j) = static_cast<CulvertShape>(v.get<int>());
    c.flap_gate(j) = static_cast<FlapGate>(v.get<int>());
    c.width(j) = v.within(kSize, "m");
    c.height(j) = v.within(kSize, "m");
    c.invert_bay(j) = v.get<real>();
    c.invert_sea(j) = v.get<real>();
    c.length(j) = v.within(kSize, "m");
    for (Array1<real>* a : {&c.entry_loss_bay, &c.exit_loss_bay, &c.entry_loss_sea, &c.exit_loss_sea, &c.darcy,
                            &c.manning})
      (*a)(j) = v.within(kCoef);
    c.angle_bay(j) = v.get<real>();
    c.angle_sea(j) = v.get<real>();
    c.angle_bay(j) *= kPi / 180.0f;
    c.angle_sea(j) *= kPi / 180.0f;
    c.radius(j) = 0.5f * c.width(j);
  }
  // q, dq_bay, dq_sea and vel start at 0 (sized that way): the first relaxation of the discharge
  // starts from no flow.
}

// --- Rubble mounds ---------------------------------------------------------------------------

void rubble_block(CardFile& cards) {
  const int begin_line = cards.line_number();
  StructVars::Settings& s = structs.settings;
  s.rm_block = true;
  for (int n = 1; n <= kRubbleBlockLines; ++n) {
    std::string line;
    if (!cards.read_line(line)) card_block_unended(cards, "RUBBLE_MOUND_BEGIN", "RUBBLE_MOUND_END", begin_line);
    const std::string card = line_card(line, 34);
    if (card.empty() || card[0] == '!' || card[0] == '#') continue;
    StructDset* d = card == "RUBBLE_MOUND_DATASET"              ? &s.rm_mound
                    : card == "ROCK_DIAMETER_DATASET"           ? &s.rm_diam
                    : card == "STRUCTURE_POROSITY_DATASET"      ? &s.rm_poros
                    : card == "STRUCTURE_BASE_DEPTH_DATASET"    ? &s.rm_base
                    : card == "FORCHHEIMER_COEFF_METHOD_DATASET" ? &s.rm_method
                                                                 : nullptr;
    // The constants of every mound, each with the values that make sense for it.
    struct Constant {
      std::string_view name;
      real* value;
      CardRange range;
      std::string_view unit;
    };
    const Constant constants[] = {{"ROCK_DIAMETER_CONSTANT", &s.rm_diam_const, kSize, "m"},
                                  {"STRUCTURE_POROSITY_CONSTANT", &s.rm_poros_const, kPorosity, {}},
                                  {"STRUCTURE_BASE_DEPTH_CONSTANT", &s.rm_base_const, {}, {}},
                                  {"FORCHHEIMER_COEFF_METHOD", &s.rm_method_const, CardRange{1.0f, 4.0f}, {}}};
    const Constant* c = nullptr;
    for (const Constant& k : constants)
      if (card == k.name) c = &k;
    if (d) {
      CardValues v(cards, card, 34);
      // A mound dataset lies beside the card file.
      d->file = file_find(run.flow_path, v.word(200));
      d->path = v.word(200);
    } else if (c) {
      CardValues v(cards, card, 34);
      *c->value = v.within(c->range, c->unit);
    } else if (card == "RUBBLE_MOUND_END" || card == "END") {
      return;
    } else {
      diag_print_message(" " + card + " not found");
    }
  }
}

// RUBBLE_MOUND: the count, the running totals, the cells, then diameter, porosity and method of
// each mound; the Forchheimer coefficients follow at once.
void rubble_card(CardFile& cards, const std::string& card, real grav, real viscos) {
  StructRubbleRec& r = structs.rub;
  CardValues v(cards, card, 37);
  const int n = v.get<int>();
  if (n <= 0) return;
  if (n > kMaxCount) bad(cards, card, "The count is too large: " + std::to_string(n));
  r.n = n;
  r.cell_start = Array1<int>(0, n);
  read_totals(v, r.cell_start, n, cards, card);
  r.cells = Array1<int>(r.cell_start(n));
  read_into(v, r.cells, 1, r.cell_start(n));
  for (Array1<real>* a : {&r.diam, &r.porosity, &r.method, &r.forch_a, &r.forch_b, &r.base_depth})
    *a = Array1<real>(n);
  for (int m = 1; m <= n; ++m) {
    r.diam(m) = v.get<real>();
    r.porosity(m) = v.get<real>();
    r.method(m) = v.get<real>();
  }
  for (int m = 1; m <= n; ++m) {
    const int meth = static_cast<int>(r.method(m));
    if (static_cast<real>(meth) != r.method(m) || meth < 1 || meth > 4)
      bad(cards, card, "Mound " + std::to_string(m) + ": the Forchheimer method must be 1 to 4: " +
                           std::to_string(r.method(m)));
    if (!(r.diam(m) > 0.0f))
      bad(cards, card, "Mound " + std::to_string(m) + ": the rock diameter must be above zero: " +
                           std::to_string(r.diam(m)));
    if (!kPorosity.holds(r.porosity(m)))
      bad(cards, card, "Mound " + std::to_string(m) + ": the porosity must be above 0 and below 1: " +
                           std::to_string(r.porosity(m)));
    struct_forchheimer(static_cast<StructForchheimer>(meth), r.diam(m), r.porosity(m), viscos, grav, r.forch_a(m),
                       r.forch_b(m));
  }
}

// The structure cards: each gives all structures of one kind, as one card or as a block.
enum class StructCard { Gate, GateSchedule, GateBlock, Weir, WeirBlock, Culvert, CulvertBlock, Rubble, RubbleBlock };

struct StructCardRow {
  std::string_view name;
  StructCard card;
  std::string_view what;
};

constexpr StructCardRow kStructCards[] = {
    {"TIDE_GATE", StructCard::Gate,
     "tide gates on one line: count, running cell totals, cells, distribution coefficients, then per gate "
     "orientation, flow coefficients, opening height, bottom elevation and method"},
    {"TIDE_GATE_OPERATION_SCHEDULE", StructCard::GateSchedule,
     "after TIDE_GATE: operation code of each gate (1 to 4), running totals of control elements, the elements"},
    {"TIDE_GATE_BEGIN", StructCard::GateBlock,
     "block of the tide gates (NUMBER_TIDE_GATE, NUM_CELL_TIDE_GATE, CELLS, DISTRIBUTION_COEFFICIENT, ORIENTATION, "
     "FLOW_COEFFICIENT, OPEN_HEIGHT, BOTTOM_ELEVATION, METH, SCHEDULE_BEGIN), ends with TIDE_GATE_END"},
    {"WEIR", StructCard::Weir,
     "weirs on one line: count, running cell totals, cells, distribution coefficients, then per weir orientation, "
     "type, flow coefficients, crest elevation and method"},
    {"WEIR_BEGIN", StructCard::WeirBlock,
     "block of the weirs (NUMBER_WEIRS, NUM_CELL_WEIRS, CELLS, DISTRIBUTION_COEFFICIENT, ORIENTATION, TYPE, "
     "FLOW_COEFFICIENT, CREST_ELEVATION, METH), ends with WEIR_END"},
    {"CULVERT", StructCard::Culvert, "culverts on one line: count, then the seventeen values of each culvert"},
    {"CULVERT_BEGIN", StructCard::CulvertBlock,
     "block of the culverts (NUMBER_CULVERTS, CELLS, TYPE, FLAP_GATE, RADIUS, WIDTH, HEIGHT, LENGTH, "
     "DARCY_FRICTION_FACTOR, MANNINGS_COEFFICIENT, INVERT_ELEVATIONS, ENTRY_HEAD_LOSSES, EXIT_HEAD_LOSSES, "
     "OUTFLOW_ANGLES), ends with CULVERT_END"},
    {"RUBBLE_MOUND", StructCard::Rubble,
     "rubble mounds on one line: count, running cell totals, cells, then per mound rock diameter, porosity and "
     "Forchheimer method"},
    {"RUBBLE_MOUND_BEGIN", StructCard::RubbleBlock,
     "block of the rubble mounds (datasets or constants of rock diameter, porosity, base depth and Forchheimer "
     "method), ends with RUBBLE_MOUND_END"},
};

// A second block or card of a kind would size its arrays again over the first.
void once(bool& given, const CardFile& cards, const std::string& card) {
  if (given) bad(cards, card, "The structures of this kind are already given: one block or card per kind");
  given = true;
}

}  // namespace

void struct_forchheimer(StructForchheimer method, real d, real n, real nu, real g, real& a, real& b) {
  switch (method) {
    case StructForchheimer::kKozenyCarman:
      // (Kozeny-Carman form, a = 255 nu (1 - n) / (g n^3.7 d^2), b = 2 (1 - n) / (g n^3 d))
      a = 255.0f * nu * (1.0f - n) / (g * std::pow(n, 3.7f) * d * d);
      b = 2.0f * (1.0f - n) / (g * n * n * n * d);
      break;
    case StructForchheimer::kDiameterOnly:
      // (laminar and turbulent resistance of the grain size alone, a = 360 nu / (g d^2), b = 10.44 / (g d))
      a = 360.0f * nu / (g * d * d);
      b = 10.44f / (g * d);
      break;
    case StructForchheimer::kPorosityScaled:
      // (porosity-scaled form, a = nu n / d, b = n^2 / sqrt(d))
      a = nu * n / d;
      b = n * n / std::sqrt(d);
      break;
    default:
      // (fitted power law of method 1, a = 0.00333 d^-1.5 n^0.06, b = 0.194 d^-1.265 n^-1.14)
      a = 0.00333f * std::pow(d, -1.5f) * std::pow(n, 0.06f);
      b = 0.194f * std::pow(d, -1.265f) * std::pow(n, -1.14f);
  }
}

void struct_cards(CardFile& cards, const std::string& card_name, bool& found, real grav, real viscos) {
  const std::string card = rtrim(card_name);
  const StructCardRow* row = card_find<kStructCards>(card);
  found = row != nullptr;
  if (!row) return;
  StructVars& s = structs;
  switch (row->card) {
    case StructCard::Gate:
      once(s.gate.given, cards, card);
      line_card_single(cards, card, s.gate, true);
      break;
    case StructCard::GateSchedule:
      schedule_card(cards, card);
      break;
    case StructCard::GateBlock:
      once(s.gate.given, cards, card);
      line_block(cards, s.gate, true);
      break;
    case StructCard::Weir:
      once(s.weir.given, cards, card);
      line_card_single(cards, card, s.weir, false);
      break;
    case StructCard::WeirBlock:
      once(s.weir.given, cards, card);
      line_block(cards, s.weir, false);
      break;
    case StructCard::Culvert:
      once(s.culv.given, cards, card);
      culvert_card(cards, card);
      break;
    case StructCard::CulvertBlock:
      once(s.culv.given, cards, card);
      culvert_block(cards);
      break;
    case StructCard::Rubble:
      once(s.rub.given, cards, card);
      rubble_card(cards, card, grav, viscos);
      break;
    case StructCard::RubbleBlock:
      once(s.rub.given, cards, card);
      rubble_block(cards);
      break;
  }
}

std::vector<CardDoc> struct_card_reference() { return card_specials_doc(kStructCards); }

}  // namespace tav
