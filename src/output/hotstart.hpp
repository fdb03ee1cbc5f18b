// Initial condition and hot start of the flow run: how the run starts (cold, or from an
// initial-condition or hot-start file), the reading of that file and the continuation from it,
// and the hot-start files the run writes. The module itself carries no model state: the file it
// writes holds the fields of every module's state that the hot-start field table lists, and what
// it reads goes back into those arrays.
#pragma once
#include <string>
#include <vector>

#include "base/types.hpp"

namespace tav {

class CardFile;
struct CardDoc;
struct HotField;
struct HotDataset;

struct HotVars {
  struct Settings {
    bool cold_start = true;                          // no initial state is read
    std::string hot_ic_file = "Initial_Cond_File.h5";  // initial-condition file; "NONE" for a cold start
    std::string hot_ic_path = "Datasets/";           // group of the datasets in that file
    bool hot_out_on = false;                         // hot-start files are written
    std::string hot_out_file = "Hot_Start.h5";       // hot-start file written
    std::string hot_out_path = "Datasets/";          // group of the datasets in that file (no card)
    bool hot_out_time_on = false;                    // a single hot-start time is set
    real hot_out_time = 0;                           // that time [h]
    bool hot_out_interval_on = false;                // a recurring interval is set
    real hot_out_interval = 0;                       // that interval [h]
  } settings;
  // Nothing: the hot-start file holds the other modules' state; this module saves none of its own.
  struct State {
  } state;
  // What the reading of the initial file found, and the start of the continued run.
  struct Work {
    real hot_ic_time = -999.0f;   // time of the initial state [h]; below -1e-20 unknown
    double hot_ic_reftime = 0.0;  // reference time of the datasets read [Julian day]
    real hot_time = -1.0f;        // last output time already in the run's water-level file [h], -1 none
    real hot_start_hrs = 0.0f;    // model time the continued run starts at [h]
    bool hot_wse_read = false;    // a water-level dataset was read
    bool hot_pres_read = false;   // "Water_Pressure" was read
    bool hot_vel_read = false;    // the current velocity was read
    bool hot_wet_read = false;    // "Wet" was read
    bool hot_flux_read = false;   // every face-flux dataset was read
    bool hot_conc_equil = false;  // sediment concentrations must start at equilibrium
    // The level times gravity [m^2/s^2] that the water-level boundaries last imposed on the
    // ghost cells of their strings, in the order of hot_string_ghosts(); empty when the file does
    // not hold it (an older file).
    std::vector<real> ghost_p;
  } work;
};
extern HotVars hot;

// Defaults: cold start, no hot-start output, the hot-start file in the card file's folder. The
// reference time of an earlier read is kept.
void hot_default();
// Card reader: found is true when the card is one of the initial-condition or hot-start cards.
void hot_cards(CardFile& cards, const std::string& card, bool& found);
// The card reference of the hot-start cards.
std::vector<CardDoc> hot_card_reference();
// Settings summary: the start mode and, when on, the hot-start output (console, then log).
void hot_print();

// Reads the initial condition from hot_ic_file: a model data file ("h5" extension) through
// hot_read, any other file as an ASCII dataset file (water level, velocity, wet flags).
void hot_ic_read();
// Reads the initial state from a model data file (a hot-start file or one with datasets of the
// same names), field by field of the hot-start field table as the run carries them, with a
// fallback for each missing item, and the last time already written to the water-level output
// file. With the dynamic roughness, the roughness length (and the ripples that carry over) when
// the file holds them; an older file without them starts from the initial roughness.
void hot_read();
// Turns the state read into the starting point of the time loop: the model clock, depths and
// wet flags from pressure and bed, ghost cells of the boundary strings and behind the walls, the
// previous time levels and the start-of-ramp values of the water-level boundaries.
void hot_init();

// The ghost cell behind each cell of every boundary string, string by string: the order of the
// ghost levels in the hot-start file.
std::vector<int> hot_string_ghosts();
// Name of the dataset of those levels in the hot-start file (points of their own, not grid cells).
inline constexpr const char* kHotGhostPressure = "Boundary_Ghost_Pressure";
// What the single-precision "Depth" of a sediment run leaves out of its double-precision bed [m].
inline constexpr const char* kHotDepthRemainder = "Depth_Remainder";

// Every module's rows of the hot-start field table (common/hot_fields.hpp), in the order of the
// file, whether the run carries them or not.
std::vector<HotField> hot_fields();
// The datasets of the rows the run carries, in the order they are written.
std::vector<HotDataset> hot_datasets();

// Writes the hot-start file when a hot-start time is due at the current model time: the datasets
// of every field of the table that the run carries.
void hot_write();
// Whether a hot-start time falls on the step ending at model time t [h] with step dt [h]: the
// single time or a multiple of the interval lies within half a step of t (the later of two
// equally near steps is not taken).
bool hot_write_due(double t, double dt);

}  // namespace tav
