#include "boundary/bnd_cards.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/card_blocks.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"

namespace tav {

namespace {

using S = BndVars::Settings;

// Cards that set one number of the boundary settings, brought into their range; bnd_default
// applies their defaults.
constexpr CardRow<S> kPlainCards[] = {
    card_real({"BOUNDARY_VELOCITY_DAMPING", "VELOCITY_DAMPING"}, &S::vel_damping, 0.0f)
        .clamped(CardRange{0.0f, 100.0f})
        .says("damping of the velocity at open water-level boundaries"),
};

// The boundary cards read their numbers with the reader of the boundary blocks.
constexpr CardReaders kBndReaders = [] {
  CardReaders r = kCardReaders;
  r.number = [](CardFile& cards, real& v) { bnd_read_value(cards, v); };
  return r;
}();

// The cards read by code: the boundary block and the cards of older card files.
struct SpecialCard {
  std::string_view name;
  int card;
  std::string_view what;
};
constexpr SpecialCard kSpecialCards[] = {
    {"BOUNDARY_BEGIN", 0,
     "block of one boundary: its string (CELLSTRING or NODESTRING), forcing sub-blocks (FLUX_BEGIN, WSE_BEGIN, "
     "VEL_BEGIN, TIDAL_BEGIN, HARMONIC_BEGIN, TIDAL_STATION_BEGIN, PARENT_BEGIN, TIDAL_DATABASE_BEGIN), ends with "
     "BOUNDARY_END"},
};

// What a line of a boundary block does.
enum class BlockWord { Name, Cellstring, Nodestring, Flux, Wse, Vel, Tidal, Harmonic, Station, Parent, Tdb, End };

struct BlockKey {
  std::string_view word;
  BlockWord what;
};

// Block keywords. Salinity blocks and any other word are passed over.
constexpr BlockKey kBlockKeys[] = {
    {"NAME", BlockWord::Name},
    {"CELLSTRING", BlockWord::Cellstring},
    {"NODESTRING", BlockWord::Nodestring},
    {"FLUX_BEGIN", BlockWord::Flux},
    {"FLUX_BOUNDARY_BEGIN", BlockWord::Flux},
    {"WSE_BEGIN", BlockWord::Wse},
    {"WSE_BOUNDARY_BEGIN", BlockWord::Wse},
    {"WSE_FORCING_BEGIN", BlockWord::Wse},
    {"VEL_BEGIN", BlockWord::Vel},
    {"TIDAL_CONSTITUENTS_BEGIN", BlockWord::Tidal},
    {"TIDAL_BEGIN", BlockWord::Tidal},
    {"HARMONIC_CONSTITUENTS_BEGIN", BlockWord::Harmonic},
    {"HARMONIC_BEGIN", BlockWord::Harmonic},
    {"TIDAL_STATION_BEGIN", BlockWord::Station},
    {"STATION_BEGIN", BlockWord::Station},
    {"PARENT_BEGIN", BlockWord::Parent},
    {"PARENT_SIMULATION_BEGIN", BlockWord::Parent},
    {"TIDAL_DATABASE_BEGIN", BlockWord::Tdb},
    {"DATABASE_BEGIN", BlockWord::Tdb},
    {"BOUNDARY_END", BlockWord::End},
    {"END", BlockWord::End},
};

// A block reads at most this many lines of its own; its sub-blocks' lines do not count.
constexpr int kBlockLines = 60;

const BlockKey* find_block_key(const std::string& word) {
  for (const BlockKey& k : kBlockKeys)
    if (k.word == word) return &k;
  return nullptr;
}

// Copies the block's boundary string into a new record.
void set_string(BndStringRec& r, const BndBlock& blk) {
  r.bid = blk.bid;
  r.str_type = blk.str_type;
  r.str_file = blk.str_file;
  r.str_path = blk.str_path;
}

// A dataset of the block, or the string's own file and path when the block names none.
void set_dataset(std::string& file, std::string& path, const BndBlock& blk, const std::string& bfile,
                 const std::string& bpath);

// The string and the water-level curves of a multi-level boundary (with or without velocities).
template <class Rec>
void set_level_curves(Rec& r, const BndBlock& blk) {
  set_string(r, blk);
  r.wse_offset = blk.wse_offset;
  r.ts_order = blk.wse_order;
  r.ts_smooth_iter = blk.wse_smooth_iter;
  r.ts_smooth_width = blk.wse_smooth_width;
  r.sp_smooth_iter = blk.wse_sp_iter;
  r.sp_smooth_width = blk.wse_sp_width;
  set_dataset(r.data_file, r.data_path, blk, blk.wse_file, blk.wse_path);
}

void set_dataset(std::string& file, std::string& path, const BndBlock& blk, const std::string& bfile,
                 const std::string& bpath) {
  if (bfile.empty()) {
    file = blk.str_file;
    path = blk.str_path;
  } else {
    file = bfile;
    path = bpath;
  }
}

template <class Rec>
void set_tdb(Rec& r, const BndBlock& blk) {
  r.wse_offset = blk.wse_offset;
  r.tdb_nreq = blk.tdb_nreq;
  if (blk.tdb_nreq > 0) {
    r.tdb_req.resize(blk.tdb_nreq);
    for (int i = 1; i <= blk.tdb_nreq; ++i) r.tdb_req(i) = blk.tdb_req(i);
  }
  r.tdb_name = blk.tdb_name;
  r.tdb_path = blk.tdb_path;
  r.tdb_proj = blk.tdb_proj;
  r.wse_out_on = blk.wse_out_on;
  r.tdb_smooth_iter = blk.tdb_smooth_iter;
  r.tdb_smooth_width = blk.tdb_smooth_width;
  r.wse_corr_on = blk.wse_corr_on;
}

// Appends the record of the block's kind and fills it from the working values.
void append_record(const BndBlock& blk, int parent_id) {
  switch (blk.kind) {
    case kBndFlux: {
      BndFluxRec& r = bnd_flux_grow();
      set_string(r, blk);
      r.flux_kind = blk.flux_kind;
      if (blk.flux_kind == kFluxConstant) r.flux_const = blk.flux_value;
      else set_dataset(r.data_file, r.data_path, blk, blk.flux_file, blk.flux_path);
      r.flux_dir = blk.flux_dir;
      r.flux_conv = blk.flux_conv;
      r.flux_units = blk.flux_units;
      r.ts_order = blk.flux_order;
      r.ts_smooth_iter = blk.flux_smooth_iter;
      r.ts_smooth_width = blk.flux_smooth_width;
      break;
    }
    case kBndTidal: {
      BndTidalRec& r = bnd_tidal_grow();
      set_string(r, blk);
      r.tide_station = blk.tide_station;
      r.tide_astro = blk.tide_astro;
      r.tide_ncon = blk.tide_ncon;
      r.tide_angle = blk.tide_angle;
      r.wse_offset = blk.wse_offset;
      r.wse_corr_on = blk.wse_corr_on;
      if (blk.tide_ncon > 0) {
        const int n = blk.tide_ncon;
        r.tide_amp.resize(n);
        r.tide_speed.resize(n);
        r.tide_phase.resize(n);
        r.tide_nodal.resize(n);
        r.tide_eqarg.resize(n);
        r.tide_name.resize(n);
        for (int i = 1; i <= n; ++i) {
          r.tide_amp(i) = blk.tide_amp(i);
          r.tide_speed(i) = blk.tide_speed(i);
          r.tide_phase(i) = blk.tide_phase(i);
          // Harmonics are given by their speeds alone: no names, nodal factors or arguments.
          if (blk.tide_astro) {
            r.tide_name(i) = blk.tide_name(i);
            r.tide_nodal(i) = blk.tide_nodal(i);
            r.tide_eqarg(i) = blk.tide_eqarg(i);
          }
        }
      }
      break;
    }
    case kBndWse: {
      BndWseRec& r = bnd_wse_grow();
      set_string(r, blk);
      r.wse_value = blk.wse_value;
      r.wse_offset = blk.wse_offset;
      r.wse_gradx = blk.wse_gradx;
      r.wse_grady = blk.wse_grady;
      r.wse_method = blk.wse_method;
      r.ts_order = blk.wse_order;
      r.ts_smooth_iter = blk.wse_smooth_iter;
      r.ts_smooth_width = blk.wse_smooth_width;
      r.data_file = blk.wse_file;  // blank: a constant level
      r.data_path = blk.wse_path;
      r.wse_corr_on = blk.wse_corr_on;
      break;
    }
    case kBndMwse:
      set_level_curves(bnd_mwse_grow(), blk);
      break;
    case kBndMwsevel: {
      BndMwsevelRec& r = bnd_mwsevel_grow();
      set_level_curves(r, blk);
      r.vts_smooth_iter = blk.vel_smooth_iter;
      r.vts_smooth_width = blk.vel_smooth_width;
      r.vsp_smooth_iter = blk.vel_sp_iter;
      r.vsp_smooth_width = blk.vel_sp_width;
      set_dataset(r.vel_file, r.vel_path, blk, blk.vel_file, blk.vel_path);
      break;
    }
    case kBndNestWse: {
      BndNestWseRec& r = bnd_nest_wse_grow();
      set_string(r, blk);
      r.wse_order = blk.wse_order;
      r.wse_offset = blk.wse_offset;
      r.wse_out_on = blk.wse_out_on;
      if (blk.wse_out_on) r.wse_out_file = blk.wse_file;
      r.parent_id = parent_id;
      break;
    }
    case kBndNestWsevel: {
      BndNestWsevelRec& r = bnd_nest_wsevel_grow();
      set_string(r, blk);
      r.wse_order = blk.wse_order;
      r.vel_order = blk.vel_order;
      r.wse_offset = blk.wse_offset;
      r.wse_out_on = blk.wse_out_on;
      r.vel_out_on = blk.vel_out_on;
      if (blk.wse_out_on) r.wse_out_file = blk.wse_file;
      if (blk.vel_out_on) r.vel_out_file = blk.vel_file;
      r.parent_id = parent_id;
      break;
    }
    case kBndTdbWse: {
      BndTdbWseRec& r = bnd_tdb_wse_grow();
      set_string(r, blk);
      set_tdb(r, blk);
      break;
    }
    case kBndTdbWsevel: {
      BndTdbWsevelRec& r = bnd_tdb_wsevel_grow();
      set_string(r, blk);
      set_tdb(r, blk);
      r.vel_out_on = blk.vel_out_on;
      break;
    }
    default:
      // Kind 0 (a sub-block without forcing) or -999 (no sub-block): no boundary.
      break;
  }
}

// The parent simulation of a nested block: the parent with the block's grid file, or a new one.
// Missing file names are derived from the other one. Returns the parent index.
int resolve_parent(CardFile& cards, BndBlock& blk) {
  int id = 0;
  if (bnd.npar == 0) {
    // The first parent takes the names as given; they are completed at initialisation.
    nest_parent_grow();
    id = 1;
  } else {
    if (blk.par_grid_file.empty() && blk.par_ctl_file.empty())
      diag_print_error("Must specify at the parent grid or control file", card_line_ref(cards));
    std::string folder, base, ext;
    if (blk.par_grid_file.empty()) {
      fileparts(blk.par_ctl_file, folder, base, ext);
      const std::string stem = rtrim(folder) + rtrim(base);
      if (ext.starts_with("15") || ext.starts_with("ctl")) {
        blk.par_grid_file = stem + ".14";
        if (!file_exists(blk.par_grid_file)) blk.par_grid_file = stem + ".grd";
      } else if (ext.starts_with("tacards")) {
        blk.par_grid_file = stem + "_grid.h5";
      } else {
        diag_print_error("Invalid Parent Control File Name: ", blk.par_ctl_file, card_line_ref(cards));
      }
    }
    if (!file_exists(blk.par_grid_file))
      diag_print_error("Could not find Parent Grid File:", blk.par_grid_file, card_line_ref(cards));
    if (blk.par_ctl_file.empty()) {
      fileparts(blk.par_grid_file, folder, base, ext);
      const std::string stem = rtrim(folder) + rtrim(base);
      if (ext.starts_with("14") || ext.starts_with("grd")) {
        blk.par_ctl_file = stem + ".15";
        if (!file_exists(blk.par_ctl_file)) blk.par_ctl_file = stem + ".ctl";
      } else if (ext.starts_with("h5")) {
        blk.par_ctl_file = stem + ".tacards";
      } else {
        diag_print_error("Invalid Parent Grid File Name", blk.par_grid_file, card_line_ref(cards));
      }
      if (!file_exists(blk.par_ctl_file))
        diag_print_error("Could not find Parent Control File:", blk.par_ctl_file, card_line_ref(cards));
    }
    for (int i = 1; i <= bnd.npar && id == 0; ++i)
      if (bnd.nest_parent(i).par_grid_file == blk.par_grid_file) id = i;
    if (id == 0) {
      nest_parent_grow();
      id = bnd.npar;
    }
  }
  // A later block on the same parent grid overwrites files, start and projection with its own.
  NestParentRec& p = bnd.nest_parent(id);
  p.par_ctl_file = blk.par_ctl_file;
  p.par_grid_file = blk.par_grid_file;
  p.par_proj = blk.par_proj;
  p.par_proj_given = blk.par_proj_given;
  p.par_start_day = blk.par_start_day;
  p.par_time_offset = blk.par_time_offset;
  p.par_wse_file = blk.par_wse_file;
  p.par_wse_path = blk.par_wse_path;
  p.par_wse_order = std::max(p.par_wse_order, blk.wse_order);
  if (blk.kind == kBndNestWsevel) {
    p.par_vel_on = true;
    p.par_vel_order = std::max(p.par_vel_order, blk.vel_order);
    p.par_vel_file = blk.par_vel_file;
    p.par_vel_path = blk.par_vel_path;
  }
  return id;
}

// Output series of a nested boundary: "Nest_bnd_wse<ID>.tsd" (or vel) unless the block named one.
// The whole Boundary ID goes into the name, so that distinct boundaries never share a file.
void nest_output_name(std::string& file, std::string_view stem, int bid) {
  if (!file.empty()) return;
  file = file_beside(run.flow_path, std::string(stem) + std::to_string(bid) + ".tsd");
}

// End of a block: checks it, decides its kind and appends its record.
void end_block(CardFile& cards, BndBlock& blk) {
  if (blk.str_file.empty()) diag_print_error("Missing Boundary ID file", card_line_ref(cards));
  if (blk.flux_seen && (blk.wse_seen || blk.vel_seen))
    diag_print_error("Invalid boundary specification", "  Cannot specify both flux and wse/vel conditions",
                     "  at the same boundary", card_line_ref(cards));
  // A nested boundary without a parent sub-block keeps parent index 0; the initialisation
  // refuses it.
  int parent_id = 0;
  if (blk.parent_seen) {
    if (!blk.wse_seen) diag_print_warning("WSE block not specified for nested BC");
    blk.kind = blk.vel_seen ? kBndNestWsevel : kBndNestWse;
    parent_id = resolve_parent(cards, blk);
  }
  if (blk.tdb_seen) {
    if (!blk.wse_seen) diag_print_warning("WSE block not specified for tidal database BC");
    blk.kind = blk.vel_seen ? kBndTdbWsevel : kBndTdbWse;
  }
  if (blk.kind == kBndNestWse || blk.kind == kBndNestWsevel) {
    if (blk.wse_out_on) nest_output_name(blk.wse_file, "Nest_bnd_wse", blk.bid);
    if (blk.kind == kBndNestWsevel && blk.vel_out_on) nest_output_name(blk.vel_file, "Nest_bnd_vel", blk.bid);
  }
  append_record(blk, parent_id);
}

}  // namespace

void bnd_card_defaults() { card_rows_default(kPlainCards, bnd.settings); }

std::vector<CardDoc> bnd_card_reference() {
  std::vector<CardDoc> d = card_reference(kPlainCards, kSpecialCards);
  for (CardDoc& c : bnd_legacy_reference()) d.push_back(std::move(c));
  return d;
}

void bnd_cards(CardFile& cards, const std::string& card_name, bool& found, const BndRunStart& start) {
  found = true;
  const std::string card = rtrim(card_name);
  if (card_rows_take<kPlainCards>(cards, card, bnd.settings, kBndReaders)) return;
  if (card == "BOUNDARY_BEGIN") bnd_block(cards, start);
  else found = bnd_legacy_cards(cards, card, start.year);
}

void bnd_block(CardFile& cards, const BndRunStart& start) {
  BndBlock blk;
  std::string word;
  const int begin_line = cards.line_number();
  for (int n = 1; n <= kBlockLines; ++n) {
    // The card file ending inside the block (or inside one of its forcing blocks) leaves the
    // boundary half read: the run stops naming the block rather than go on without it.
    if (!bnd_next_word(cards, word)) card_block_unended(cards, "BOUNDARY_BEGIN", "BOUNDARY_END", begin_line);
    if (bnd_is_comment(word)) continue;
    const BlockKey* k = find_block_key(word);
    if (!k) continue;
    if (k->what == BlockWord::End) break;
    switch (k->what) {
      case BlockWord::Name: {
        const std::string line = card_reread_line(cards);
        std::string w;
        ListReader rd(line);
        rd(w, 37)(blk.name, 100);
        break;
      }
      case BlockWord::Cellstring:
      case BlockWord::Nodestring:
        card_read_bid_file(run.flow_path, blk.str_file, blk.str_path, blk.bid);
        blk.str_type = k->what == BlockWord::Cellstring ? 1 : 2;
        break;
      case BlockWord::Flux:
        bnd_block_flux(cards, blk);
        blk.kind = kBndFlux;
        blk.flux_seen = true;
        break;
      case BlockWord::Wse:
        bnd_block_wse(cards, blk);
        blk.wse_seen = true;
        break;
      case BlockWord::Vel:
        bnd_block_vel(cards, blk);
        blk.vel_seen = true;
        break;
      case BlockWord::Tidal:
        bnd_block_tidal(cards, blk, start.year);
        blk.tide_astro = true;
        break;
      case BlockWord::Harmonic:
        bnd_block_harmonic(cards, blk);
        blk.tide_astro = false;
        break;
      case BlockWord::Station:
        bnd_block_station(cards, blk, start.year);
        blk.tide_astro = true;
        break;
      case BlockWord::Parent:
        // A parent is taken only by a block that is nested so far or has no forcing yet.
        if (blk.kind == 0) blk.kind = kBndNestWse;
        if (blk.kind != kBndNestWse && blk.kind != kBndNestWsevel)
          diag_print_error("Found conflicing boundary specifications",
                           "  Parent block specification conflicts with the boundary type", card_line_ref(cards));
        bnd_block_parent(cards, blk, start);
        blk.parent_seen = true;
        break;
      case BlockWord::Tdb:
        bnd_block_tdb(cards, blk);
        blk.tdb_seen = true;
        break;
      case BlockWord::End:
        break;
    }
  }
  end_block(cards, blk);
}

}  // namespace tav
