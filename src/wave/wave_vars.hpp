// The spectral wave model's storage, one record per stage of a pass, each split into settings,
// state and work:
//   wave        options, constants and file names (settings), the cycle counters (state) and the
//               input files held open between spectra (work);
//   wave_grid   the input grid: placement, depths, water levels, cell sizes, the station lists
//               and the structure and reflection lists read at set-up;
//   wave_spc    the spectral grid and the incident spectrum of the record;
//   wave_wgrid  the working grid of a view: depths, cell types, corner values, currents, wind;
//   wave_sys    the column system: spectra, speeds and per-row values of the column being
//               marched, the five-band system and the spectra kept at points;
//   wave_res    the result planes that outlive a call: heights, periods, directions, breaking,
//               stresses, forcing and the four transfer planes a coupled run reads and writes.
// `wave_size` sizes the records from the grid counts once they are read: each plane holds its grid
// exactly (the working planes in the orientation of the record, `wave_size_working`), corner
// planes one node more along each side; lines and the per-row values of the column system hold
// the longer side; the spectral axes hold the limits of the spectrum file. Storage changes only
// at set-up or when a record turns the grid or finds a longer list, never inside the march.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/listread.hpp"

namespace tav {

// Limits of the model: the input checks stop with these.
constexpr int kWaveMaxGrid = 2500;       // cells along I and along J
constexpr int kWaveMaxFreq = 50;         // frequencies of the input and working spectra
constexpr int kWaveMaxDir = 50;          // direction bins
constexpr int kWaveMaxPoints = 4000;     // stations, nest points, structure cells, spectra per record
constexpr int kWaveMaxRunup = 150000;    // run-up cells
constexpr int kWaveMaxFref = 10000;      // forward reflection cells
constexpr int kWaveMaxBref = 5000;       // backward reflection cells

// The propagation mode of option iprp (and of a pass, which may turn to the wind-sea mode).
// Codes other than these run as the nearest rule: a negative code allows the fast bin grouping.
enum class WaveProp : int {
  kNoWindFast = -2,   // no wind, fast bin grouping allowed
  kWind = 0,          // wind input on
  kNoWind = 1,        // no wind
  kWindSea = 2,       // wind sea: the grid turns to the wind
  kNoEdgeSources = 3  // no source terms on the grid edges
};
constexpr bool wave_prop_no_wind(WaveProp p) { return p == WaveProp::kNoWindFast || p == WaveProp::kNoWind; }
constexpr bool wave_prop_fast(WaveProp p) { return p < WaveProp::kWind; }

// The column solvers of option isolv (0 GSR, 1 ADI, 2 GSM).
enum class WaveColSolver { kGsr, kAdi, kGsm };

// The options as named settings: set from the codes by wave_name_options when the options file
// is read, and again wherever the model resets a code. No routine reads a code but through these.
// The defaults are those of the default codes.
struct WaveSwitches {
  WaveProp prop = WaveProp::kNoWind;  // iprp
  bool currents = false;              // icur > 0: a current field per spectrum
  bool station_flow = false;          // icur != 0: alongshore flow at every wet station
  bool currents_reopen = false;       // icur 3: the current file is opened anew for each spectrum
  bool currents_reopen_closed = false;  // icur 2: opened anew when it was closed
  bool break_out = false;             // ibk > 0: a breaking output
  bool break_flags_out = false;       // ibk 1: breaking flags
  bool break_diss_out = false;        // ibk >= 2: breaking dissipation
  bool stresses = false;              // irs > 0: radiation stresses
  bool setup = false;                 // irs >= 2: also the set-up
  bool stations = false;              // kout != 0
  bool station_spectra = false;       // kout > 0: spectra and heights at the stations
  bool station_heights_only = false;  // kout < 0: heights only
  bool nest_spectra = false;          // ibnd != 0: nested boundary spectra
  bool nest_parent = false;           // ibnd > 0: the boundary spectra come from a parent grid
  bool nest_row_shift = false;        // ibnd 2: boundary rows turned by their direction shift
  bool dry_below_1cm = false;         // iwet 1: depths below 0.01 m are land
  bool partitions = false;            // iwet < 0: swell and sea outputs
  bool partition_total_file = false;  // iwet < 0 but not -1: "total.wav"
  bool partition_parts_files = false; // iwet < 0 but not -2: "swell.wav" and "sea.wav"
  bool partition_parts = false;       // iwet -1 or -3: swell and sea planes of the passes
  bool partition_total_only = false;  // iwet -2: the set-up file continues with "total.wav"
  bool friction = false;              // ibf != 0: bed friction
  bool friction_constant = false;     // ibf 1: one friction coefficient
  bool friction_by_depth = false;     // ibf >= 3: friction follows the local depth
  bool fref = false;                  // iark > 0: forward reflection
  bool fref_none = true;              // iark 0: no forward reflection coefficient
  bool fref_read_field = false;       // iark 2: coefficients read from a field file
  bool fref_field = false;            // iark > 1: field coefficients where the field gives one
  bool bref = false;                  // iarkr > 0: backward reflection
  bool bref_none = true;              // iarkr 0
  bool bref_read_field = false;       // iarkr 2
  bool bref_field = false;            // iarkr > 1
  bool break_erf = false;             // iwvbk 4: the error-function breaking law
  bool break_law_known = false;       // iwvbk 2 or 4
  bool nonlinear = false;             // nonln 1: nonlinear transfer
  bool infragravity = false;          // igrav > 0
  bool ig_beside_dry = false;         // igrav 1: infragravity in strips beside dry cells
  bool ig_always = false;             // igrav >= 2: infragravity everywhere
  bool runup_cells = false;           // irunup > 0: automatic run-up cells
  bool runup_zero_swl = false;        // irunup 2: run-up over a still level of zero
  bool mud_off = false;               // imud > 0: no mud dissipation
  bool mud_damping = true;            // imud >= 0: damping law (viscous law when negative)
  bool wind_off = false;              // iwnd 1: no wind
  bool wind_growth = true;            // iwnd < 2: the incident wind sea may grow
  bool col_solver_known = true;       // isolv 0, 1 or 2
  WaveColSolver col_solver = WaveColSolver::kGsr;
  bool xmdf = false;                  // ixmdf > 0: model data file
  bool text_fields = true;            // ixmdf 0: text field files
  bool no_station_files = false;      // ixmdf 2: no station files
  bool half_planes = false;           // iview > 0: two half-plane passes
  bool second_spectrum = false;       // iview >= 2: also the second spectrum file
  bool views_one = false;             // iview 1
  bool views_two = false;             // iview 2
  bool roller = false;                // iroll != 0: surface roller
  bool steering_cycle = false;        // isteer 1: a steering-cycle path
};

struct WaveVars {
  // Constants, options of the options file and "std.dat", file names of the simulation file and
  // the steering-cycle flags.
  struct Settings {
    // --- Constants (single precision, as the march uses them) ------------------------------
    real wave_grav = 0;       // gravity of the wave model [m/s^2]
    real wave_pi = 0;         // pi
    real wave_halfpi = 0;     // pi/2
    real wave_twopi = 0;      // 2 pi
    real wave_deg2rad = 0;    // degrees to radians [rad/deg]
    real wave_hs_factor = 0;  // significant height = factor x sqrt(m0) [-]

    // --- Options, in the order of the fixed form --------------------------------------------
    int iprp = 1;       // propagation mode: 1 or -2 no wind; negative with 35 bins fast mode
    int icur = 0;       // current input per spectrum
    int ibk = 0;        // breaking index (output switch)
    int irs = 0;        // radiation stress and set-up: 0 off, 1 stresses, 2 also set-up
    int kout = 0;       // stations: |kout| pairs; > 0 spectra and heights, < 0 heights only
    int ibnd = 0;       // nested boundary spectra
    int wave_iwet = 0;  // 1: depths below 0.01 m are land; negative: swell and sea outputs
    int ibf = 0;        // bed friction switch
    int iark = 0;       // forward reflection switch
    int iarkr = 0;      // backward reflection switch
    real akap = 1.0f;   // diffraction coefficient [-], at most 4
    real bf = 0.0f;     // bed friction coefficient [-]
    real ark = 0.5f;    // forward reflection coefficient [-], at most 1
    real arkr = 0.3f;   // backward reflection coefficient [-], at most 1
    int iwvbk = 0;      // breaking dissipation formula; runs as 2 unless 2 or 4
    int nonln = 0;      // nonlinear transfer switch
    int igrav = 0;      // infragravity switch
    int irunup = 0;     // automatic run-up cells
    int imud = 0;       // mud dissipation
    int iwnd = 0;       // 1: no wind
    int isolv = 0;      // column solver
    int ixmdf = 0;      // 0 text field files; > 0 model data file; 2 also no station files
    int iproc = 1;      // processor count (checked and printed only)
    int iview = 0;      // > 0: two half-plane passes; >= 2 also the second spectrum file
    int iroll = 0;      // roller switch
    int wave_std_ibk = 0;  // smallest breaking index asked for by "std.dat"
    WaveSwitches sw;       // the options above by name

    // --- File names (relative to the folder of the simulation file) -------------------------
    std::string wave_file_opts = "options.std";
    std::string wave_file_dep = "dep.in";
    std::string wave_file_curr = "current.in";
    std::string wave_file_spec = "spec.in";
    std::string wave_file_wave = "wavfld";
    std::string wave_file_selht = "selhts.out";
    std::string wave_file_obse = "spec.out";
    std::string wave_file_nest = "nest.out";
    std::string wave_file_break = "break";
    std::string wave_file_rads = "radstress";
    std::string wave_file_struc = "struct.dat";
    std::string wave_file_eta = "eta.in";
    std::string wave_file_mud = "mud.dat";
    std::string wave_file_fric = "friction.dat";
    std::string wave_file_fref = "forward.dat";
    std::string wave_file_bref = "backward.dat";
    std::string wave_file_spec2 = "wave.spc";
    std::string wave_file_wind = "wind.dat";
    std::string wave_xmdf_file = "tav-wave_out.h5";
    std::string wave_file_setup = "setup.wav";
    std::string wave_sim_path;  // path of the simulation file, or "none"

    // --- File-based steering ----------------------------------------------------------------
    int isteer = 0;  // 1 when the simulation-file path is a steering-cycle path
    int iidate = 0;  // cycle number of a steering-cycle path
  } settings;

  // Counters and flags of the spectrum cycle and its passes.
  struct State {
    int itms = 0;            // spectrum counter
    int imod = 0;            // orientation of the working grid, 0..3
    int wave_view_pass = 0;  // 0 single pass; 1 and 2 the half-plane passes
    WaveProp wave_prop_cur = WaveProp::kWind;  // propagation mode of the pass
    int wave_nspc = 1;       // spectra per record in this pass
    int wave_ngx = 0, wave_ngy = 0;        // working column and row counts
    int wave_mirror_i = 0, wave_mirror_j = 0;  // working counts + 1 (pairing of the two passes)
    int wave_fref_on = 0, wave_bref_on = 0;    // reflection active in this cycle
    int wave_nest_dat = 0;   // "nest.dat" replaced the spectrum file
    int wave_nest_cycle = 0; // nest cycle number
    int wave_spc2_open = 0;  // the second spectrum file is open
    int wave_float_hit = 0;  // a floating breakwater was treated in this pass
    bool wave_bwd_flag = false;  // the backward reflection pass is under way
    bool wave_bwd_pass = false;  // a backward pass began this sweep: breaking drops the erf law
    real wave_tmin = 0;      // period of the highest working frequency [s]
    real wave_dx_step = 0;   // length of the current marching step [m]
  } state;

  // Input files held open between spectra (whole files, read line by line).
  struct Work {
    CardFile opts_file;   // options file, open from set-up to the return of wave_main
    bool opts_free_form = false;  // the options file is in the free form
    CardFile dep_file;    // depth file, open from the check of the input files to the cell sizes
    CardFile spec_file;   // spectrum file (or "nest.dat")
    CardFile spec2_file;  // second spectrum file
    CardFile struc_file;  // structure file, open from set-up until its cells are read
    CardFile wind_file;   // wind field file, open for the whole run while readable
    CardFile eta_file;    // water-level file, one record per cycle
    CardFile curr_file;   // current file, one record per cycle until it ends
  } work;
};
extern WaveVars wave;

// The input grid (I fastest), its placement, the station and nest-point lists of the options
// file and the structure and reflection lists read at set-up.
struct WaveGridVars {
  struct Settings {
    real wave_x0 = 0;       // x of the grid origin [map units]
    real wave_y0 = 0;       // y of the grid origin [map units]
    real wave_azimuth = 0;  // grid azimuth [deg]
    real wave_sin_az = 0;   // sine of the azimuth [-]
    real wave_cos_az = 1;   // cosine of the azimuth [-]
  } settings;
  struct State {
    int ni = 0, nj = 0;        // cells along I and J; exchanged while imod is odd
    real wave_cell_size = 0;   // cell size of the depth-file header [m]
    Array1<real> wave_dx;      // cell size of each column along I [m]
    Array1<real> wave_dy;      // cell size of each row along J [m]
    Array2<real> wave_dep_in;  // depth of each input cell, water level added [m, positive down]
    Array2<real> wave_eta;     // water level of each input cell; later the set-up of each working cell [m]
    real wave_depmin = 0, wave_depmax = 0;  // smallest and largest depth after the clamps [m]
    real wave_hmax = 0, wave_h1min = 0;     // largest and smallest depth of column I = 1 as read [m]
    real wave_hdry = 0;        // dry threshold [m]
    real wave_hb1 = 0;         // height cap of the incident spectrum [m]
    real wave_len_i = 0, wave_len_j = 0;  // grid lengths along I and J [m]
    Array2<real> wave_fref_field, wave_bref_field;  // reflection coefficient fields [-]
    int wave_eta_found = 0, wave_mud_found = 0, wave_fric_found = 0, wave_wind_open = 0;

    Array2<int> wave_kout_ij;                // (I,J) of each station: (1..2, station)
    int inest = 0;                           // nest output points
    Array1<int> wave_nest_i, wave_nest_j;    // their I and J
  } state;
  struct Work {
    real dep_size_kind = 0;  // fourth header value: 0 square cells, 999 variable, else the size along J [m]
    int wave_saved_dep_n = 0;  // depths saved by the structure cells, cleared with every depth grid
    Array2<real> wave_feat_list;  // (I, J, depth [m]) of each land, reef or trench cell
    int wave_wind_cycle = 0;  // wind records passed over per cycle in file-based steering
    real wave_swl_prev = 0;   // still-water level the breakwater depths last followed [m]

    int wave_feat_n = 0, wave_runup_n = 0, wave_brk_n = 0, wave_mound_n = 0;  // structure class counts
    Array2<real> wave_brk_list, wave_mound_list, wave_runup_list;  // (I, J, values) per class cell
    Array1<real> wave_mound_zc;                   // water surface minus crest of each mound cell [m]
    Array1<int> wave_mound_keep;                  // keep flag of each mound cell
    int wave_nfref = 0, wave_nbref = 0;           // forward / backward reflection cells
    Array2<int> wave_fref_ij, wave_bref_ij;       // their (I, J)
    Array1<real> wave_fref_rc, wave_bref_rc;      // their coefficients [-]
    Array1<real> wave_fref_ang, wave_bref_ang;    // their face angles [deg]
  } work;
};
extern WaveGridVars wave_grid;

// The spectral grid and the incident spectrum of the last record.
struct WaveSpecVars {
  struct Settings {
  } settings;  // none: the spectrum file sets everything
  struct State {
    int wave_nfreq_in = 0, wave_ndir_in = 0;  // counts of the spectrum-file header
    Array1<real> wave_freq_in;                // input frequencies [Hz]
    int wave_nspc_hdr = 1, wave_nspc2_hdr = 1;  // spectra per record of each spectrum file
    real wave_spc_azimuth = 0;                // azimuth of the grid of nested spectra [deg]
    int wave_nfreq = 0;                       // working frequency count
    Array1<real> wave_freq, wave_dfreq;       // working frequencies and bin widths [Hz]
    int wave_bin1 = 1, wave_ndir = 0;         // first and last working direction bin
    Array1<real> wave_theta, wave_cosd, wave_sind;  // bin angles [rad] and their cosine, sine
    real wave_dtheta = 0;                     // direction bin width [rad]
    bool wave_bins_grouped = false;           // the fast mode grouped the input bins
    Array2<real> wave_spc_in;                 // incident spectrum E(f, d) [m^2 per bin]
    Array1<real> wave_spec1d;                 // frequency spectrum of the incident spectrum [m^2 per bin]
    real wave_hs_in = 0;      // incident significant height [m]
    real wave_dir_in = 0;     // incident direction [rad, working frame]
    real wave_tp = 0;         // peak period [s]
    real wave_l0 = 0;         // deep-water wavelength 1.56 Ts^2 [m]
    int wave_fp_bin = 0;      // frequency bin of the peak
    real wave_fp = 0;         // peak frequency of the record [Hz]; 0 takes the peak of the spectrum
    real wave_wind_speed = 0; // wind speed of the record [m/s]
    real wave_wind_dir = 0;   // wind direction of the record [deg as read; rad once prepared]
    real wave_wfp = 0;        // seed angular frequency of the wind sea [rad/s]
    Array1<real> wave_wspread;  // directional weight of the wind sea per bin [-]
    real wave_swl = 0;        // still-water level of the record [m]
    real wave_spc_x = 0, wave_spc_y = 0, wave_spc_hs = 0;  // position and height of a text-line record
    int wave_spc_index = 0, wave_date_hi = 0;  // the two parts of the record stamp
  } state;
  // Spectra of a nested or multi-spectrum record (entries 1..wave_nspc) and the two ends of the
  // boundary (the two entries after them).
  struct Work {
    Array1<real> wave_bspc_x, wave_bspc_y;  // position of each spectrum [map units]
    Array1<real> wave_bspc_hs;              // height given with each spectrum [m]
    Array1<real> wave_bspc_e;               // energy relative to the mean of the record [-]
    Array1<real> wave_bspc_dir;             // mean direction relative to the record's [bins]
    int wave_spec_recno = 0;                // records begun since the spectrum file was opened
    int wave_nest_restarted = 0;            // "nest.dat" was restarted at its last record in this run
  } work;
};
extern WaveSpecVars wave_spc;

// The working grid of a view (column fastest), rebuilt for every spectrum.
struct WaveWorkGridVars {
  struct Settings {
  } settings;  // none
  struct State {
  } state;  // none: rebuilt for every pass
  struct Work {
    Array1<real> wave_dxw, wave_dyw;             // working cell sizes along and across the march [m]
    Array2<real> wave_depw;                      // depth of each working cell [m]; land -2.0002
    Array2<int> wave_celltype;                   // cell type code
    Array2<int> wave_type_start;                 // cell types at the start of a sweep with backward reflection
    Array2<real> wave_node_h, wave_node_u, wave_node_v;  // depth [m] and current [m/s] at cell corners
    Array2<real> wave_cur_u, wave_cur_v;         // current of each working cell [m/s]
    Array2<real> wave_wind_x, wave_wind_y;       // wind of each working cell [m/s]
    Array2<real> wave_fric, wave_mud;            // friction and mud coefficients [-]
    Array1<real> wave_col_dmin;                  // smallest depth of each working column [m]
    Array1<int> wave_diffr_col, wave_col_flag2;  // per-column flags
    int wave_first_irr = 0;                      // last column of the leading regular columns
    int wave_block_on = 0;                       // "block.dat" exists
    int wave_struct_col1 = 10000;                // first column with a run-up or transmission cell
    real wave_fric_max = 0;   // largest friction coefficient of the working grid [-]
  } work;
};
extern WaveWorkGridVars wave_wgrid;

// The column system: the spectra of the columns marched, the speeds at the corners, the per-row
// values of a column, the five-band system and the spectra kept at points.
struct WaveSysVars {
  struct Settings {
  } settings;  // none
  struct State {
  } state;  // none: rebuilt for every spectrum
  struct Work {
    Array3<real> wave_spec, wave_spec_fwd, wave_kcell;  // (row, frequency, direction) [m^2 per bin; 1/m]
    Array2<real> wave_act;                        // action of the current frequency (row, direction)
    Array2<real> wave_sig_prev, wave_sig_cur;     // intrinsic angular frequency (row, direction) [rad/s]
    Array3<real> wave_cnode, wave_cgnode;         // phase and group speed (node row 0.., side, direction) [m/s]

    Array1<real> wave_row_energy, wave_row_eprev, wave_row_hs, wave_row_hmod, wave_row_dir, wave_row_pdir,
        wave_row_freq, wave_row_hq, wave_row_depth, wave_row_c, wave_row_len, wave_row_sigma, wave_row_slope,
        wave_row_scale, wave_row_dshift;          // per-row values of a column [units as the names]
    Array2<real> wave_row_efreq;                  // energy per row and frequency bin

    // Set-up, run-up and roller work of a sweep: the steady-height and running-mean height
    // trackers of each row [m], two scratch rows (smoothed set-up [m], neighbour depth [m]), the
    // slope factor of the run-up limit of each row [-] (1 until set; set once for each spectrum) and the
    // roller energy per unit density of each working cell [m^3/s^2, 0 or negative].
    Array1<real> wave_row_ha, wave_row_hr, wave_setup_t, wave_setup_u, wave_runup_slopefac;
    Array2<real> wave_roller_e;

    Array3<real> wave_bref_spec;                  // spectrum at each backward reflection cell
    Array3<real> wave_pt_spec;                    // spectra at the output points

    Array2<real> wave_amat;                       // five-band column system (slot, unknown)
    Array2<int> wave_aidx;                        // unknown each coefficient multiplies
    Array1<real> wave_rhs, wave_xsol;             // right-hand side and solution
    Array1<int> wave_gs_mask;                     // couplings a relaxation sweep reads, per unknown
  } work;
};
extern WaveSysVars wave_sys;

// The result planes of the last pass (working orientation, column fastest) and the four transfer
// planes: what a later coupled call and the flow side read.
struct WaveResVars {
  struct Settings {
  } settings;  // none
  struct State {
    Array3<real> wave_flow_in;  // transfer planes (I, J, k): 1 depth [m], 2 water level [m], 3 u, 4 v [m/s]
    Array2<real> wave_hs_fwd;                             // height of the forward march [m]
    Array2<real> wave_hs_bwd, wave_per_bwd, wave_dir_bwd;  // backward-reflected height [m], period [s], direction [deg]
    Array2<real> wave_hgt, wave_per, wave_dir;            // output height [m], period [s], direction [deg]
    Array2<int> wave_ibrk;                                // breaking flag
    Array2<real> wave_diss;                               // breaking dissipation (zero or negative)
    Array2<real> wave_pass1_hgt, wave_pass1_per, wave_pass1_dir;  // pass-1 outputs kept for pass 2
    Array2<real> wave_swell_hgt, wave_swell_per, wave_swell_dir;  // swell part [m, s, deg]
    Array2<real> wave_sea_hgt, wave_sea_per, wave_sea_dir;        // sea part [m, s, deg]
    Array2<real> wave_sxx, wave_sxy, wave_syy;            // radiation stresses [m^3/s^2]
    Array2<real> wave_roller_cel;                         // roller speed [m/s]
    Array2<real> wave_dsxx_dx, wave_dsxy_dx, wave_dsxy_dy, wave_dsyy_dy;  // stress derivatives [m^2/s^2]
    Array2<real> wave_strx, wave_stry;                    // wave forcing [m^2/s^2]
  } state;
  struct Work {
  } work;  // none
};
extern WaveResVars wave_res;

// Sizes every record for a grid of ni x nj cells and the lists read so far: lines and per-row
// values hold the longer side (either orientation of the march), planes their grid exactly (the
// working planes in the orientation of the input grid). Storage that already holds that much is
// kept with its contents. The set-up calls it once the depth-file header is read; tests call it
// for the grid they build by hand.
void wave_size(int ni, int nj);

// Shapes the planes of the working grid and the results to a working grid of nx columns and ny
// rows (corner planes one node more each way); a record calls it when it turns the grid. The
// cell count is the same in both orientations: values keep their storage order, a plane of that
// shape is left as it is.
void wave_size_working(int nx, int ny);

// Shapes the water-level plane to n1 x n2 cells in the same way: the input grid while it holds
// the water levels of a record, the working grid once it holds the set-up.
void wave_size_eta(int n1, int n2);

// Makes room for n entries in a list whose entries (of `rows` values) run along the second index
// (n = the count about to be stored); the entries stored so far are kept. Lists grow by doubling, up to `limit`.
void wave_list_room(Array2<real>& list, int rows, int n, int limit);
void wave_list_room(Array2<int>& list, int rows, int n, int limit);
void wave_list_room(Array1<real>& list, int n, int limit);
void wave_list_room(Array1<int>& list, int n, int limit);

// Sizes (growing only) the spectra kept at the n output points, at the m backward reflection
// cells, and the per-spectrum values of a record of n spectra with the two ends of its boundary.
void wave_size_point_spectra(int n);
void wave_size_bref_spectra(int m);
void wave_size_record_spectra(int n);

// Fresh instances of every record: process-start values, no storage, input files closed.
void wave_reset();

}  // namespace tav
