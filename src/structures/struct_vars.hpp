// Hydraulic structures: tide gates, weirs, culverts and rubble mounds placed on cells of the flow
// grid. Each kind is a record of arrays (one array per field), filled by the card reader
// (struct_cards), turned to active cells by struct_init and read by the step hooks. The records
// also hold the per-step results of the hooks (open flags, discharges and their derivatives);
// none of it is saved by a hot start.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "structures/struct_culvert.hpp"

namespace tav {

// How a tide gate or weir acts on its cells: blocked cells with discharges through their faces,
// or extra friction in the cells (with the numbers the cards give them).
enum class StructMethod : int { kFaceDischarge = 1, kCellFriction = 2 };
// The operation schedules of a tide gate: regular openings, designated open periods, open on the
// ebb (the bay above the sea), always open.
enum class GateOperation : int { kRegular = 1, kDesignated, kEbb, kAlwaysOpen };
// A culvert's flap gate, which closes the barrel to flow from the sea cell to the bay cell.
enum class FlapGate : int { kOff = 0, kOn = 1 };

// Tide gates and weirs: structures across a line of cells, with a back side (orient_back) and a
// front side (orient). Weirs use the fields without a schedule, opening or bottom; their open
// flags are always 1.
struct StructLineRec {
  int n = 0;                // structures
  Array1<int> cell_start;   // running totals, 0..n: the cells of s are cell_start(s-1)+1..cell_start(s)
  Array1<int> cells;        // cell of each entry (full-grid id on cards, active after struct_init)
  Array1<real> dist_coef;   // distribution coefficient of each entry [-]
  Array1<int> orient_in;    // face direction code as read (1 N, 2 E, 3 S, 4 W)
  Array1<int> orient;       // front side of the structure (copy of orient_in made by METH)
  Array1<int> orient_back;  // back side: the opposite code of orient_in, 0 for a code outside 1..4
  Array2<real> flow_coef;   // (s,1) coefficient for flow back to front, (s,2) for the reverse [-]
  Array1<StructMethod> meth;  // how each structure acts on its cells
  // Tide gates only.
  Array1<real> open_height;  // height of the opening [m]
  Array1<real> bottom_elev;  // elevation of the gate bottom [m]
  Array1<GateOperation> op_type;  // operation schedule of each gate
  Array1<int> ctrl_start;    // running totals into ctrl, 0..n
  Array1<real> ctrl;         // control elements of all schedules [h]
  bool schedule = false;     // a schedule has been given
  // Weirs only.
  Array1<int> type;          // weir type (kept, used by no computation)
  Array1<real> crest_elev;   // crest elevation [m]
  // Step results.
  Array1<real> flow;         // discharge at the last report [m^3/s]
  Array1<int> open;          // 1 open, 0 closed, per entry
  Array1<real> q;            // discharge per width through the entry, back to front positive [m^2/s]
  Array1<real> dq_up;        // dq/d(upstream level) [m/s]
  Array1<real> dq_down;      // dq/d(downstream level) [m/s]
  bool given = false;        // a block or card has given this kind
};

// Culverts: a barrel from a bay cell (column 1 of cells) to a sea cell (column 2).
struct StructCulvertRec {
  int n = 0;
  Array2<int> cells;                         // (j,1) bay cell, (j,2) sea cell
  Array1<CulvertShape> type;                 // barrel shape
  Array1<FlapGate> flap_gate;                // on: no flow from the sea cell to the bay cell
  Array1<real> radius, width, height;        // barrel radius, width and height (diameter) [m]
  Array1<real> length;                       // barrel length [m]
  Array1<real> darcy;                        // Darcy friction factor [-]
  Array1<real> manning;                      // Manning coefficient [s/m^(1/3)]
  Array1<real> invert_bay, invert_sea;       // invert elevations [m]
  Array1<real> entry_loss_bay, entry_loss_sea;  // entrance loss coefficients [-]
  Array1<real> exit_loss_bay, exit_loss_sea;    // exit loss coefficients [-]
  Array1<real> angle_bay, angle_sea;         // outflow directions [rad]
  Array1<real> q;                            // discharge, bay to sea positive [m^3/s]
  Array1<real> dq_bay, dq_sea;               // dq/d(bay level), dq/d(sea level) [m^2/s]
  Array1<real> vel;                          // barrel velocity [m/s]
  bool given = false;
};

// Rubble mounds: porous cells with a Forchheimer resistance (gradient a U + b U^2).
struct StructRubbleRec {
  int n = 0;
  Array1<int> cell_start;  // running totals, 0..n
  Array1<int> cells;
  Array1<real> diam;        // rock diameter [m]
  Array1<real> porosity;    // porosity of the structure [-]
  Array1<real> method;      // Forchheimer coefficient method 1..4
  Array1<real> forch_a;     // linear coefficient [s/m]
  Array1<real> forch_b;     // quadratic coefficient [s^2/m^2]
  Array1<real> base_depth;  // depth of the structure base below datum [m] (block form)
  bool given = false;
};

// A dataset reference of the rubble-mound block.
struct StructDset {
  std::string file, path;
};

struct StructVars {
  StructLineRec gate, weir;
  StructCulvertRec culv;
  StructRubbleRec rub;

  // Rubble-mound block settings.
  struct Settings {
    bool rm_block = false;        // the mounds come from datasets (RUBBLE_MOUND_BEGIN)
    real rm_diam_const = 0.0f;    // rock diameter replacing its dataset when > 0 [m]
    real rm_poros_const = 0.0f;   // porosity replacing its dataset when > 0 [-]
    real rm_base_const = 0.0f;    // base depth replacing its dataset when > 0 [m]
    real rm_method_const = 0.0f;  // Forchheimer method replacing its dataset when > 0
    StructDset rm_mound, rm_diam, rm_poros, rm_base, rm_method;
  } settings;

  struct Work {
    // Active-cell values of the rubble-mound datasets read at initialisation.
    Array1<real> rm_mound, rm_diam, rm_poros, rm_base, rm_method;
    // Part of each active cell's area that holds water: the porosity in rubble-mound cells, 1
    // elsewhere; empty without mounds.
    Array1<real> stor;
    // Discharge report files fort.107 (method-1 gates), fort.207 (method-2 gates), fort.108 and
    // fort.208 (weirs), opened at their first line and closed with the module.
    struct FileCloser {
      void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> fort[4];
  } work;
};
extern StructVars structs;

// Sets every count to 0 and every setting to its default.
void struct_default();
// Closes the discharge report files and releases the structure arrays.
void struct_dealloc();

// The opposite face direction code: 1 <-> 3, 2 <-> 4; 0 for any other code.
int struct_opposite(int code);

// Sets the tide gates and weirs for the current time: the open flag of every gate entry from its
// schedule (or, for an ebb gate, from the levels p/g on its two sides) at time timehrs [h] (the
// designated schedules use timesec [s]), then the wet flag of every gate and weir cell: dry,
// unless its structure works by method 2, is open and a wet neighbour stands above the cell bed zb
// by more than hmin [m].
void struct_gate_state(View1<int> iwet, View1<const real> p, View1<const real> zb, real grav, real hmin,
                       real timehrs, real timesec);

// Copies the flags `from` of every tide-gate and weir cell and its neighbours, and of the two end
// cells of every culvert, into `to`, so that water on either side of a structure counts as
// connected through it.
void struct_wet_copy(View1<const int> from, View1<int> to);

}  // namespace tav
