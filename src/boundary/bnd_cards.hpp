// The boundary card reader: the velocity-damping card and the boundary blocks
// (BOUNDARY_BEGIN ... BOUNDARY_END). A block names its boundary string and gives its forcing in
// sub-blocks; their readers fill the block's working values, and at the end of the block the
// boundary's kind is decided and one record of that kind is appended to the store (bnd_vars.hpp)
// and filled from them.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/listread.hpp"
#include "coords/proj.hpp"

namespace tav {

// Working values of one boundary block, reset at the start of every block. The sub-block
// readers write them; the end of the block copies them into the new record.
struct BndBlock {
  int kind = -999;        // boundary kind so far; 0: a sub-block that gave no forcing
  int bid = -999;         // Boundary ID
  int str_type = -999;    // 1 cellstring, 2 nodestring
  std::string str_file;   // file of the boundary string
  std::string str_path;   // path of the string in that file
  std::string name;       // block name (not stored)

  // Flux sub-block.
  int flux_kind = 2;             // 1 constant, 2 time series, 3 rating curve
  std::string flux_file;         // series or rating-curve file
  std::string flux_path;         // dataset path in that file
  real flux_value = 0.0f;        // constant discharge [flux_units]
  int flux_units = 0;            // units code of flux_value
  real flux_dir = -999.0f;       // inflow direction in grid axes [deg]; -999 not given
  real flux_conv = 0.667f;       // conveyance coefficient [-]
  int flux_order = 1;            // order of the interpolation in time
  int flux_smooth_iter = 0;      // time smoothing passes
  int flux_smooth_width = 0;     // time smoothing width

  // Water-level sub-block.
  bool tide_astro = true;        // nodal factors apply (tidal constituents, not harmonics)
  std::string wse_file;          // curve or dataset file; output file of a nested boundary
  std::string wse_path;          // dataset path
  real wse_value = 0.0f;         // constant level [m]
  real wse_offset = 0.0f;        // level offset [m]
  real wse_gradx = 0.0f;         // level gradient along the grid's x axis [m/m]
  real wse_grady = 0.0f;         // level gradient along the grid's y axis [m/m]
  int wse_method = 1;            // 1 piecewise polynomial, 2 cubic spline
  int wse_order = 2;             // order of the interpolation in time (shared with the parent)
  int wse_smooth_iter = 0;       // time smoothing passes
  int wse_smooth_width = 0;      // time smoothing width
  int wse_sp_iter = 0;           // smoothing passes along the string
  int wse_sp_width = 0;          // smoothing width along the string
  bool wse_out_on = false;       // write the forcing levels of a nested boundary
  bool wse_corr_on = true;       // wind and wave correction along the string

  // Velocity sub-block.
  std::string vel_file;          // dataset file; output file of a nested boundary
  std::string vel_path;          // dataset path
  int vel_order = 1;             // order of the interpolation in time
  int vel_smooth_iter = 0;       // time smoothing passes
  int vel_smooth_width = 0;      // time smoothing width
  int vel_sp_iter = 0;           // smoothing passes along the string
  int vel_sp_width = 0;          // smoothing width along the string
  bool vel_out_on = false;       // write the forcing velocities of a nested boundary

  // Constituent sub-blocks.
  int tide_ncon = 0;               // number of constituents
  Array1<std::string> tide_name;   // constituent names (6 characters)
  Array1<real> tide_amp;           // amplitudes [m]
  Array1<real> tide_phase;         // phases [rad]
  Array1<real> tide_speed;         // speeds [rad/h]
  Array1<real> tide_nodal;         // nodal factors [-]
  Array1<real> tide_eqarg;         // equilibrium arguments [rad]
  real tide_angle = -999.0f;       // incident direction [rad]; -999 not given
  std::string tide_station;        // tidal station name

  // Parent sub-block.
  std::string par_ctl_file, par_grid_file;  // parent card file and grid file
  std::string par_wse_file, par_wse_path;   // parent level solution
  std::string par_vel_file, par_vel_path;   // parent velocity solution
  double par_start_day = -999.0;            // parent start [d]; -999 not given
  double par_time_offset = -999.0;          // parent start after the model start [h]
  ProjRec par_proj;                         // parent projection
  bool par_proj_given = false;              // a projection block set it

  // Tidal-database sub-block.
  int tdb_nreq = 0;              // constituents requested
  Array1<std::string> tdb_req;   // their names
  std::string tdb_name;          // database name
  std::string tdb_path;          // database folder
  ProjRec tdb_proj;              // database projection
  int tdb_smooth_iter = -999;    // smoothing passes along the string; -999 not given
  int tdb_smooth_width = -999;   // smoothing width; -999 not given

  // Sub-blocks read so far.
  bool flux_seen = false, wse_seen = false, vel_seen = false, parent_seen = false, tdb_seen = false;
};

// Start of the run as the cards have given it so far (the flow module's start date and time):
// the constituent table is taken for its year, and parent start times are counted from it.
struct BndRunStart {
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// The start as a day number (day 0 = 30 December 1899), in double precision [d].
double bnd_start_day(const BndRunStart& start);

// Defaults of the boundary settings that plain-value cards set (called by bnd_default).
void bnd_card_defaults();
// The card reference of the module: its plain cards from their rows, then its other cards.
struct CardDoc;
std::vector<CardDoc> bnd_card_reference();

// Card reader of the boundary module: takes BOUNDARY_VELOCITY_DAMPING (VELOCITY_DAMPING) and
// BOUNDARY_BEGIN; found is false for any other card.
// The legacy one-card-per-boundary cards and their constituent blocks are taken too.
void bnd_cards(CardFile& cards, const std::string& card, bool& found, const BndRunStart& start);

// Reads one boundary block, from the line after BOUNDARY_BEGIN, and appends at most one record
// (and, for a nested boundary, at most one parent simulation).
void bnd_block(CardFile& cards, const BndRunStart& start);

// Sub-block readers, called with the file just after their begin line; each reads up to its end
// word or its line limit and fills the working values.
void bnd_block_flux(CardFile& cards, BndBlock& blk);
void bnd_block_wse(CardFile& cards, BndBlock& blk);
void bnd_block_vel(CardFile& cards, BndBlock& blk);
// Constituent sub-blocks: kind 2. Tidal and station constituents come from the constituent table
// of the start year.
void bnd_block_tidal(CardFile& cards, BndBlock& blk, int start_year);
void bnd_block_harmonic(CardFile& cards, BndBlock& blk);
void bnd_block_station(CardFile& cards, BndBlock& blk, int start_year);
// Parent and tidal-database sub-blocks.
void bnd_block_parent(CardFile& cards, BndBlock& blk, const BndRunStart& start);
void bnd_block_tdb(CardFile& cards, BndBlock& blk);

// Legacy cards (TIDAL_CELLSTRING, HDRIVER_CELLSTRING, TIDAL_CONSTITUENTS_BEGIN, ...): true when
// `card` is one of them, which is then read.
bool bnd_legacy_cards(CardFile& cards, const std::string& card, int start_year);
// The card reference of the legacy cards.
std::vector<CardDoc> bnd_legacy_reference();

// Line reading shared by the block readers.
// The first word of the next line (37 characters); false at the end of the file.
bool bnd_next_word(CardFile& cards, std::string& word);
// A word that marks a comment line.
inline bool bnd_is_comment(const std::string& word) {
  return !word.empty() && (word[0] == '!' || word[0] == '#');
}
// Reads the lines of a sub-block: at most `limit` lines, comment lines included; `on_word` gets
// the first word of every other line and returns true for an end word.
template <class F>
void bnd_read_lines(CardFile& cards, int limit, F on_word) {
  std::string word;
  for (int n = 1; n <= limit; ++n) {
    if (!bnd_next_word(cards, word)) return;
    if (bnd_is_comment(word)) continue;
    if (on_word(word)) return;
  }
}
// The numbers after the keyword of the line just read. A missing or unreadable number stops the
// run naming the line and the text.
void bnd_read_value(CardFile& cards, int& v);
void bnd_read_value(CardFile& cards, real& v);
void bnd_read_value(CardFile& cards, real& v1, real& v2);

// The items after the keyword of the line just read, for readers whose lines mix words and
// numbers. Each accessor stops the run, naming the line and the text, when the item is missing
// or is not a number of the type.
struct BndLine {
  BndLine(CardFile& cards, int nitems);
  const std::string& word(int k) const;  // item k (from 1)
  real num(int k) const;
  int integer(int k) const;
  // Item k as a folder name: a "/" that ends it on the line is kept (the free-format reader
  // takes a slash at the end of an item as the end of the values).
  std::string folder(int k) const;
  [[noreturn]] void fail(const std::string& why) const;
  CardFile* cards;
  int line_number;
  std::string line;
  std::vector<std::string> items;
};

// Turns an incident direction given on a card [deg] into the grid's axes [rad].
real bnd_incident_angle(real value);

}  // namespace tav
