/*
 * Turns the structure records held in the shared structs state into a form the flow step can index
 * directly, working on them in place together with the bed levels of the grid. Block-form mounds
 * are built first, already on active cells; card cells are converted next, and only then can the
 * checks walk the faces of those cells. A refused structure ends the run before any bed level is
 * changed. The bed edits come last and in a fixed order, since a later one acts on what an earlier
 * one left in a shared cell. The summary and the step hooks only read the resulting counts and
 * records.
 */
#include "structures/struct_init.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "grid/grid_map.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"
#include "structures/struct_cards.hpp"
#include "structures/struct_terms.hpp"
#include "structures/struct_vars.hpp"

namespace tav {

namespace {

// Does not return, so the code after each check may rely on the tested condition.
[[noreturn]] void refuse(const std::string& what, int id, const std::string& why) {
  diag_print_error("Structure set-up: " + what + " " + std::to_string(id), "  " + why);
}

// Reads one rubble-mound dataset onto the active cells; a failed read stops the run.
void read_mound_dataset(const StructDset& d, Array1<real>& values) {
  values = Array1<real>(grid.ncellsD);
  // Only a negative status counts as a failed read.
  int status = 0;
  read_scal_dataset(d.file, d.path, values, status);
  if (status < 0)
    diag_print_error("Could not read rubble mound dataset", "       File: " + d.file, "       Path: " + d.path);
}

// The rubble mounds of the block form: every active cell whose mound value is above 0 is a mound
// of one cell, with the constants where given and the dataset values otherwise.
void rubble_from_datasets(real grav, real viscos) {
  StructVars::Settings& s = structs.settings;
  StructVars::Work& w = structs.work;
  StructRubbleRec& r = structs.rub;
  read_mound_dataset(s.rm_mound, w.rm_mound);
  int n = 0;
  for (int i = 1; i <= grid.ncells; ++i)
    if (w.rm_mound(i) > 0.0f) ++n;
  // The count is set even when it is zero, and the return below then leaves the per-mound arrays
  // unsized; loops over mounds must be bounded by n.
  r.n = n;
  if (n == 0) return;
  r.cell_start = Array1<int>(0, n);
  r.cells = Array1<int>(n);
  for (Array1<real>* a : {&r.diam, &r.porosity, &r.method, &r.forch_a, &r.forch_b, &r.base_depth})
    *a = Array1<real>(n);
  // This second pass must use the same test as the count above, which sized the arrays. Each mound
  // owns one entry, so mound k ends at entry k.
  int k = 0;
  for (int i = 1; i <= grid.ncells; ++i)
    if (w.rm_mound(i) > 0.0f) {
      ++k;
      r.cell_start(k) = k;
      r.cells(k) = i;  // already an active cell
    }
  // One row per mound property: its constant, the dataset to fall back on, the full-grid work
  // array and the per-mound result.
  struct Field {
    real c;
    const StructDset* d;
    Array1<real>* work;
    Array1<real>* out;
  };
  for (const Field& f : {Field{s.rm_diam_const, &s.rm_diam, &w.rm_diam, &r.diam},
                         Field{s.rm_poros_const, &s.rm_poros, &w.rm_poros, &r.porosity},
                         Field{s.rm_base_const, &s.rm_base, &w.rm_base, &r.base_depth},
                         Field{s.rm_method_const, &s.rm_method, &w.rm_method, &r.method}}) {
    // A constant applies only when above zero; zero or a negative value sends the property to its
    // dataset, the base depth included.
    if (f.c > 0.0f) {
      f.out->fill(f.c);
      continue;
    }
    read_mound_dataset(*f.d, *f.work);
    // The work array is indexed by active cell, the result by mound number, so the values are
    // gathered through the mound's cell.
    for (int m = 1; m <= n; ++m) (*f.out)(m) = (*f.work)(r.cells(m));
  }
  for (int m = 1; m <= n; ++m) {
    // Messages quote the full-grid cell number, the one the user knows, not the active index.
    const int c = grid.idfull(r.cells(m));
    // Written as a negated comparison so that a NaN from the dataset is refused as well.
    if (!(r.diam(m) > 0.0f))
      refuse("Rubble mound cell", c, "The rock diameter must be above zero: " + std::to_string(r.diam(m)));
    if (!(r.porosity(m) > 0.0f))
      refuse("Rubble mound cell", c, "The porosity must be above zero: " + std::to_string(r.porosity(m)));
    // The block form knows methods 2 and 3; every other value of the dataset runs method 1.
    const StructForchheimer meth = r.method(m) == 2.0f   ? StructForchheimer::kKozenyCarman
                                   : r.method(m) == 3.0f ? StructForchheimer::kDiameterOnly
                                                         : StructForchheimer::kPowerFit;
    struct_forchheimer(meth, r.diam(m), r.porosity(m), viscos, grav, r.forch_a(m), r.forch_b(m));
  }
}

// A tide-gate or weir cell needs a face on its back side and one on its front side: its discharge
// comes from the mean levels there.
void check_sides(const StructLineRec& r, const char* kind) {
  // Structure s owns the entries cell_start(s - 1) + 1 to cell_start(s): with starts 0, 3, 5 the
  // second structure owns entries 4 and 5.
  for (int s = 1; s <= r.n; ++s)
    for (int e = r.cell_start(s - 1) + 1; e <= r.cell_start(s); ++e) {
      const int c = r.cells(e);
      int nb = 0, nf = 0;
      for (int k = 1; k <= grid.ncface(c); ++k) {
        // A face without a neighbour cell has no water level to offer, so it does not count for
        // either side.
        if (grid.cell2cell(k, c) <= 0) continue;
        if (grid.geom_idir(k, c) == r.orient_back(s)) ++nb;
        if (grid.geom_idir(k, c) == r.orient(s)) ++nf;
      }
      if (nb == 0 || nf == 0)
        refuse(kind, s, "Cell " + std::to_string(grid.idfull(c)) + " has no face on its " +
                            (nb == 0 ? "back" : "front") + " side (ORIENTATION " + std::to_string(r.orient_in(s)) +
                            ")");
    }
}

// The schedule of every gate must say when it opens.
void check_schedules(const StructLineRec& g) {
  if (g.n > 0 && !g.schedule)
    refuse("Tide gate", 1, "Tide gates need an operation schedule (SCHEDULE_BEGIN block)");
  for (int s = 1; s <= g.n; ++s) {
    // Control elements of gate s follow i0. For a regular schedule, i0 + 2 holds the opening
    // frequency and i0 + 3 the duration.
    const int i0 = g.ctrl_start(s - 1), ne = g.ctrl_start(s) - i0;
    if (g.op_type(s) == GateOperation::kRegular) {
      if (ne < 3) refuse("Tide gate", s, "A regular schedule needs three control elements: " + std::to_string(ne));
      if (!(g.ctrl(i0 + 2) > 0.0f))
        refuse("Tide gate", s, "REG_OPEN_FREQUENCY must be above zero: " + std::to_string(g.ctrl(i0 + 2)));
      if (!(g.ctrl(i0 + 3) >= 0.0f))
        refuse("Tide gate", s, "REG_OPEN_DURATION must be zero or more: " + std::to_string(g.ctrl(i0 + 3)));
    } else if (g.op_type(s) == GateOperation::kDesignated) {
      // Designated openings come in pairs with the duration second: with i0 = 3 and a last element
      // of 7, elements 5 and 7 are tested.
      for (int i = i0 + 2; i <= g.ctrl_start(s); i += 2)
        if (!(g.ctrl(i) >= 0.0f))
          refuse("Tide gate", s, "DES_OPEN_DURATION must be zero or more: " + std::to_string(g.ctrl(i)));
    }
  }
}

void check_culverts(const StructCulvertRec& c) {
  for (int j = 1; j <= c.n; ++j) {
    if (c.type(j) != CulvertShape::kCircular && c.type(j) != CulvertShape::kBox)
      refuse("Culvert", j,
             "The culvert type must be 1 (circular) or 2 (box): " + std::to_string(static_cast<int>(c.type(j))));
    if (!(c.height(j) > 0.0f) || !(c.width(j) > 0.0f))
      refuse("Culvert", j, "The barrel width and height must be above zero: " + fmt_f(c.width(j), 10, 3) +
                               fmt_f(c.height(j), 10, 3));
    // Each flow direction pairs the entry loss of one end with the exit loss of the other. At zero
    // length the friction term vanishes and culvert_discharge divides by that sum alone, so both
    // directions need a positive one: bay entry 0.5 with sea exit 1.0 does not help if the reverse
    // pair is zero.
    const bool no_loss = c.entry_loss_bay(j) + c.exit_loss_sea(j) <= 0.0f || c.entry_loss_sea(j) + c.exit_loss_bay(j) <= 0.0f;
    if (!(c.length(j) > 0.0f) && no_loss)
      refuse("Culvert", j, "A culvert of zero length needs entry and exit losses: its discharge would be unbounded");
  }
}

// Only lifts the bed: an elevation of 2 m raises a bed at 1 m but leaves one at 3 m. weir_flux
// measures its head from the cell bed, so a weir bed below the crest would give too much flow.
void raise_bed(const StructLineRec& r, const Array1<real>& elev) {
  for (int s = 1; s <= r.n; ++s)
    for (int e = r.cell_start(s - 1) + 1; e <= r.cell_start(s); ++e) {
      real& zb = grid.state.zb(r.cells(e));
      zb = std::max(zb, elev(s));
    }
}

}  // namespace

// Must run once per set-up, because the conversion overwrites the cell numbers and a second pass
// would take active indices for full-grid ones.
void struct_init(real grav, real viscos) {
  StructVars& s = structs;
  if (s.settings.rm_block) rubble_from_datasets(grav, viscos);

  // Cell ids of the cards to active cells.
  for (StructLineRec* r : {&s.gate, &s.weir})
    if (r->n > 0) cell_full_to_active(r->cell_start(r->n), r->cells);
  for (int j = 1; j <= s.culv.n; ++j)
    for (int end = 1; end <= 2; ++end) {
      // The two ends are converted one at a time through a local copy, as the conversion works in
      // place on a contiguous span.
      int id = s.culv.cells(j, end);
      cell_full_to_active(std::span<int>(&id, 1));
      s.culv.cells(j, end) = id;
    }
  // Block-form mounds already hold active cells and must not be converted again.
  if (!s.settings.rm_block && s.rub.n > 0) cell_full_to_active(s.rub.cell_start(s.rub.n), s.rub.cells);
  if (s.rub.n > 0) {
    // Share of the plan area that holds water: 1 outside mounds, the porosity inside. At 0.4 a
    // given outflow lowers the depth 2.5 times as much in struct_depth_sources, which takes an
    // empty array to mean the full area everywhere.
    s.work.stor = Array1<real>(grid.ncells);
    s.work.stor.fill(1.0f);
    for (int m = 1; m <= s.rub.n; ++m)
      for (int e = s.rub.cell_start(m - 1) + 1; e <= s.rub.cell_start(m); ++e) s.work.stor(s.rub.cells(e)) = s.rub.porosity(m);
  }

  check_sides(s.gate, "Tide gate");
  check_sides(s.weir, "Weir");
  check_schedules(s.gate);
  check_culverts(s.culv);
  // Weirs have no open state: every entry passes water whenever the levels say so.
  s.weir.open.fill(1);

  // Bed under the structures.
  raise_bed(s.gate, s.gate.bottom_elev);
  raise_bed(s.weir, s.weir.crest_elev);
  for (int j = 1; j <= s.culv.n; ++j) {
    // Culvert cells are lowered where needed so that the bed does not stand above the invert; a
    // bed already below it stays.
    real& zbay = grid.state.zb(s.culv.cells(j, 1));
    real& zsea = grid.state.zb(s.culv.cells(j, 2));
    zbay = std::min(zbay, s.culv.invert_bay(j));
    zsea = std::min(zsea, s.culv.invert_sea(j));
  }
  // Mounds of the single card have no base depth: their bed stays as the grid gives it.
  if (s.settings.rm_block)
    for (int m = 1; m <= s.rub.n; ++m) grid.state.zb(s.rub.cells(m)) = -s.rub.base_depth(m);
}

std::vector<std::string> struct_print_lines() {
  const StructVars& s = structs;
  // Mounds are not part of this sum and have no line in the summary.
  if (s.gate.n + s.weir.n + s.culv.n < 1) return {"  Structures:                   OFF"};
  std::vector<std::string> l{"  Structures:                   ON"};
  if (s.gate.n > 0) l.push_back("    Number of Tidal Gates: " + fmt_i(s.gate.n, 8));
  if (s.weir.n > 0) l.push_back("    Number of Weirs: " + fmt_i(s.weir.n, 8));
  const StructCulvertRec& c = s.culv;
  if (c.n > 0) {
    l.push_back("    Number of Culverts:     " + fmt_i(c.n, 8));
    l.push_back("                                                 Loss Coefficients                     Outflow");
    l.push_back("                                     Elevation    Exit      Entry     Friction         Angles ");
    l.push_back("    ID, Type, Width, Height, Length, Bay, Sea,  Bay, Sea, Bay, Sea, Darcy, Mannings, Bay,    Sea");
    // Degrees per radian, for the stored outflow angles: 1.5708 prints as 90.00.
    constexpr double kDeg = 57.295776;
    // The column order follows the headings above, with the exit losses before the entry losses.
    for (int j = 1; j <= c.n; ++j)
      l.push_back(fmt_i(j, 5) + fmt_i(static_cast<int>(c.type(j)), 5) + "  " + fmt_f(c.width(j), 7, 3) +
                  fmt_f(c.height(j), 7, 3) + " " + fmt_f(c.length(j), 7, 2) + " " + fmt_f(c.invert_bay(j), 6, 2) +
                  fmt_f(c.invert_sea(j), 6, 2) + fmt_f(c.exit_loss_bay(j), 5, 2) + fmt_f(c.exit_loss_sea(j), 5, 2) +
                  fmt_f(c.entry_loss_bay(j), 5, 2) + fmt_f(c.entry_loss_sea(j), 5, 2) + fmt_f(c.darcy(j), 6, 3) + "  " +
                  fmt_f(c.manning(j), 6, 3) + "  " + fmt_f(c.angle_bay(j) * kDeg, 7, 2) +
                  fmt_f(c.angle_sea(j) * kDeg, 7, 2));
  }
  return l;
}

StructStepHooks struct_step_hooks() {
  const StructVars& s = structs;
  StructStepHooks h;
  // Culverts have no open state to update, so they ask only for the report. With mounds alone both
  // hooks stay null, and the caller must test each before calling it.
  if (s.gate.n + s.weir.n > 0) h.gates = struct_gate_state;
  if (s.gate.n + s.weir.n + s.culv.n > 0) h.report = struct_flow_report;
  return h;
}

void struct_print() { diag_write_block(struct_print_lines()); }

}  // namespace tav
