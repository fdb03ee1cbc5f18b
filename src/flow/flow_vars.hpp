// The hydrodynamic module's data, in three parts: settings (water properties, wetting and
// drying, Coriolis, turbulence, time stepping, solution scheme, iteration and residual limits of
// the implicit scheme), state (depth, water level, velocity and their previous time levels, wet
// flags, face fluxes) and work (face values, gradients, equation coefficients, scheme arrays).
// Settings: flow_default, then the cards (flow_cards), then flow_init. Arrays: created by
// flow_alloc from the grid counts and the settings, released by flow_dealloc.
//
// Per-cell arrays have ncellsD entries (active cells, then ghost cells); face arrays are
// (nmaxfaces, ncellsD), face index fastest, entry (k,i) the face k of cell i, fluxes positive out
// of cell i. Suffix 1 is the previous time level, suffix 2 the one before it. An array that the
// chosen scheme does not use is left unallocated (size 0).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/flow_face_runs.hpp"
#include "flow/flow_grad_runs.hpp"

namespace tav {

// Solution schemes.
enum FlowScheme : int { kSchemeImplicit = 0, kSchemeExplicit = 1, kSchemeSemiImplicit = 2 };
// Turbulence models.
enum TurbModel : int {
  kTurbConstant = 0,
  kTurbFalconer = 1,
  kTurbParabolic = 2,
  kTurbSubgridWu = 3,
  kTurbMixingLength = 4,
  kTurbSubgrid = 5,
};
// Coriolis approximations.
enum CoriolisMode : int { kCoriolisFPlane = 1, kCoriolisBetaPlane = 2 };
// Water-property methods: given by a card, or computed from temperature and salinity.
constexpr int kPropGiven = 0;
constexpr int kPropComputed = 2;

struct FlowVars {
  // What the cards set and the summary prints, with the constants derived from them.
  // Members that a plain-value card sets take their defaults from that card's row of the
  // card table (flow_cards.cpp), which flow_default applies; they read 0 until then.
  struct Settings {
    // --- Water properties ----------------------------------------------------------------
    real grav{};                      // gravitational acceleration [m/s^2]
    real gravinv = 0.101936795f;        // 1/grav [s^2/m]
    real sqrtgrav = 3.132092f;          // sqrt(grav) [m^0.5/s]
    int rhow_method = kPropComputed;    // 2: rhow from tempw and salw; 0: rhow given, salw derived
    real rhow = 1025.0f;                // water density [kg/m^3]
    real tempw{};                     // water temperature [deg C]
    int viscos_method = kPropComputed;  // 2: viscos from tempw and salw; 0: viscos given
    real viscos = 1.1812e-6f;           // kinematic viscosity of water [m^2/s]
    real salw = 35.0f;                  // salinity of the water properties [ppt]

    // --- Wetting and drying --------------------------------------------------------------
    real hmin{};               // minimum water depth [m]
    real hdry{};               // drying depth: a cell shallower than this is dry [m]
    bool ponding{};            // wet areas without a link to a boundary or structure may stay wet
    bool narrow{};             // one-cell-wide channels stay wet (no one- and two-cell rules)
    real hdry_one_cell{};      // drying depth of cells between dry cells on both sides [m]
    real hdry_two_cell{};       // drying depth of two-cell-wide channels [m]

    // --- Coriolis ------------------------------------------------------------------------
    int coriolis_mode = kCoriolisFPlane;  // 1 F-plane, 2 beta-plane
    real fcor0 = 0.0f;                    // Coriolis parameter at the average latitude [1/s]
    real fcor_beta = 0.0f;                // northward gradient of the Coriolis parameter [1/(m s)]

    // --- Turbulence ----------------------------------------------------------------------
    int turb_model = kTurbSubgrid;  // 0 CONSTANT .. 5 SUBGRID
    real visc_const{};            // constant part of the eddy viscosity [m^2/s]
    real visc_bot{};            // current bottom-shear coefficient [-]
    real visc_hor{};               // current horizontal-shear coefficient [-]
    real visc_wave{};              // wave bottom-shear coefficient [-]
    real visc_brk{};               // wave-breaking coefficient [-]
    real visc_max{};              // upper limit of the eddy viscosity [m^2/s]
    real visc_smag = 0.0f;          // Smagorinsky term visc_hor^2 x mean cell area [m^2]
    real visc_smag2 = 0.0f;         // visc_smag squared [m^4]
    bool vis_crossdiff{};         // cross-diffusion terms of the eddy viscosity (stored only)
    // The face viscosity is copied for the transport steps (sediment, salinity): the run set-up
    // clears this where neither runs, so that the copy is neither made nor given memory.
    bool difk_copy = true;
    // The velocity gradients of a step are kept for readers after it: the flow statistics (the
    // current's curvature and steepest gradient) and the failure reports of the transport steps
    // (sediment, salinity). The run set-up clears this where none of them runs; the first-order
    // explicit step then forms only the eddy viscosity's strain rate from them (work.shear).
    bool vel_grad_kept = true;
    bool wave_mass_flux{};        // wave mass flux in the flow when waves are present
    bool roller_mass_flux{};      // roller mass flux in the flow (default OFF with the roller)

    // --- Time stepping and start date ----------------------------------------------------
    real time_start_sec = 0.0f;                          // model time at the start of the run [s] (a hot start sets it)
    real duration_hrs = 0.0f;                            // run duration [h]
    bool var_dt{};                                      // an unconverged implicit step may shorten the time step
    real theta{};                                      // implicit weighting of the three-level scheme [-]; -1 not given
    real tfac1 = 0.0f, tfac2 = 0.0f, tfac3 = 0.0f;       // three-level time weights [-]
    int spinup{};                                          // spin-up iterations (stored only)
    int start_year = 0, start_month = 0, start_day = 0;  // start date of the run (UTC)
    int start_hour = 0, start_min = 0, start_sec = 0;    // start time of day of the run (UTC)
    real start_jday = 0.0f;                              // start as a day number (day 0 = 30 December 1899) [d]
    real start_jhrs = 0.0f;                              // start as hours from day 0 [h]
    real start_toff = 0.0f;                              // hours from 1 January 00:00 of the start year to the start [h]

    // --- Solution scheme and options -----------------------------------------------------
    int solution_scheme = kSchemeImplicit;  // 0 IMPLICIT, 1 EXPLICIT, 2 SEMI_IMPLICIT
    int explicit_order{};                     // spatial order of the explicit and semi-implicit schemes, 1 or 2
    int riemann_solver = 2;                 // 1 ROE, 2 HLL, 3 HLLC
    int conv_scheme = 4;                    // advection scheme, index into flow_advection_names (4 EXPONENTIAL)
    bool skew_corr{};                      // skewness correction of the advection terms
    bool pred_corr{};                     // predictor-corrector scheme
    bool volcorr{};                       // volume correction after the implicit step
    bool volbal{};                        // water volume balance
    int flow_1d{};                            // one-dimensional mode flag (stored only)
    int num_threads = 1;                    // threads asked for; the model runs on one
    int nthreads_used = 1;                  // threads used

    // --- Implicit scheme: iterations, relaxation and limits ------------------------------
    // Equations: 1 pressure correction, 2 u-momentum, 3 v-momentum, 4 sediment, 5 salinity.
    int maxit = 0;                        // outer iterations of the implicit step (0 until set)
    int maxit0 = 0;                       // the card value; 0 when no card gave it
    int iter_prt = 10;                    // the implicit step reports every this many outer iterations
    real p_relax{};                      // relaxation of the pressure update [-]
    real pres_corr_fac{};                // pressure-correction factor [-]
    real p_res_max{};                  // largest acceptable pressure residual [-]
    real p_tol{};                       // target pressure residual [-]
    real p_res_min{};                   // pressure residual below which iterations stop [-]
    real v_res_max{};                   // largest acceptable velocity residual [-]
    real v_tol{};                      // target velocity residual [-]
    real v_res_min{};                   // velocity residual below which iterations stop [-]
    real p_res_norm = 0.5f;               // constant of the pressure-residual test [-]
    real v_res_norm = 1.0f;               // constant of the velocity-residual test [-]
    real wse_max = 196.20001f;            // largest admissible water level as pressure (level x grav) [m^2/s^2]
    real vel_max = 10.0f;                 // largest admissible current speed [m/s]

    Array1<real> fcor;  // Coriolis parameter of each cell [1/s], from fcor0/fcor_beta or the cell latitudes
  } settings;

  // The prognostic fields and their previous time levels: what a hot start restores. The
  // hot-start file holds p, eta, u, v, iwet and flux; the depth follows from p and the bed, and
  // the previous levels are refilled from the current one when a run continues.
  struct State {
    Array1<int> iwet, iwet1;   // wet flag (1 wet, 0 dry), current and previous level
    Array1<real> h, h1, h2;    // total water depth [m]
    Array1<real> p, p1, p2;    // water level times gravity [m^2/s^2]
    Array1<real> u, u1, u2;    // depth-averaged x velocity [m/s]
    Array1<real> v, v1, v2;    // depth-averaged y velocity [m/s]
    Array1<real> eta;          // water-surface elevation [m]
    Array2<real> flux, flux1;  // volume flux through face k of cell i, outward [m^3/s]
  } state;

  // Everything rebuilt from settings and state: face values, residuals, gradients, equation
  // coefficients, eddy viscosity, scheme work arrays, balance totals and wet/dry queues.
  struct Work {
    // --- Derived cell and face values ----------------------------------------------------
    std::vector<int> edge_cells;  // wet active cells with two or more dry neighbours, ascending
    Array1<real> uv;           // current speed [m/s]
    Array2<real> hk;           // water depth at face k of cell i [m]
    // The faces whose depth the explicit step forms at each step (every other scheme forms all of
    // them): all where wall friction or a transport step reads them; at first order only the faces
    // of the boundary cell strings, after the face loop and from the same cell values, where the
    // boundaries are its only readers (at second order all of them then); none, hk left
    // unallocated, where nothing reads it.
    enum class Depths { kAll, kStrings, kNone };
    Depths hk_faces = Depths::kAll;

    // --- Residuals of the implicit step (equations as in the settings) ---------------
    Array1<real> res = Array1<real>(5);   // residual norm of each equation in the current iteration [-]
    Array1<real> res0 = Array1<real>(5);  // reference residual of each equation [-]
    real sal_res = 0.0f;                  // salinity residual [-]

    // --- Gradients -----------------------------------------------------------------------
    Array1<real> dpx, dpy;      // gradient of p [m/s^2]
    Array1<real> dux, duy;      // gradient of u [1/s]
    Array1<real> dvx, dvy;      // gradient of v [1/s]
    Array1<real> dhx, dhy;      // gradient of h [m/m] (explicit scheme)
    Array1<real> detax, detay;  // gradient of eta [m/m] (explicit and semi-implicit schemes)
    Array1<real> dppx, dppy;    // gradient of pp [m/s^2] (implicit scheme)

    // --- Equation coefficients and sources -----------------------------------------------
    Array1<real> su, sv, sp;  // explicit u (or transported field), explicit v, implicit sources
    Array1<real> spu, spv;    // implicit sources of the u- and v-momentum equations
    Array2<real> acoef;       // neighbour coefficient of face k of cell i
    Array1<real> ap;          // diagonal of the semi-implicit water-level equation, ncells entries
    Array1<real> pp;          // pressure correction of the current outer iteration [m^2/s^2]
    Array2<real> skew_t;      // deferred skewness term of face k of cell i [m^3/s] (skewed grids)

    // --- Turbulence and wave mass flux ---------------------------------------------------
    Array1<real> vis;       // horizontal eddy viscosity [m^2/s]
    Array2<real> visk;      // eddy viscosity at face k of cell i [m^2/s]
    Array2<real> difk;      // face diffusivity of transported scalars (a copy of visk) [m^2/s]
    // Where only the explicit face loops read the face viscosity, the last eddy
    // viscosity call leaves it as the cell values vis and the wet flags they were formed with,
    // from which that loop forms each face's value as it goes, instead of writing visk.
    bool visk_from_cells = false;
    Array1<std::uint8_t> vis_wet;  // wet flags (1 wet) the cell viscosity was formed with, ncellsD entries
    Array1<real> walldist;  // distance to the nearest dry cell [m] (mixing-length model)
    // Where nothing else reads the velocity gradients, the explicit step's gradient walk forms the
    // strain rate of the shear models from them as it goes, in place of dux .. dvy; the eddy
    // viscosity of the same stage reads it (shear_ready) and clears the flag.
    Array1<real> shear;     // magnitude of the horizontal strain rate [1/s], ncellsD entries
    bool shear_ready = false;
    Array1<real> us, vs;    // wave mass-flux (Stokes) velocity [m/s]

    // --- Scheme work arrays --------------------------------------------------------------
    Array2<real> momflux_x, momflux_y;        // x and y momentum flux through face k of cell i [m^4/s^2]
    // Explicit step (each stage): the momentum fluxes in a window of face columns that follows the
    // face loop along the cells (nmaxfaces x (W + 1); see FaceFluxOut), and each active cell's sums
    // over its faces, in place of momflux_x, momflux_y (then left unallocated).
    Array2<real> momflux_win_x, momflux_win_y;  // [m^4/s^2]
    Array1<real> momsum_x, momsum_y;            // x and y momentum flux out of cell i [m^4/s^2]
    // With the window, the face loop also sums each cell's volume fluxes and tests the outflow
    // limit; where no cell needs the limit (and nothing changes a flux before the update), the
    // update reads these sums in place of the fluxes.
    Array1<real> fluxsum;                       // volume flux out of cell i [m^3/s]
    bool fluxsum_ready = false;                 // fluxsum holds the sums of this stage's fluxes
    // The second-order face loop forms each stage's gradients a stretch of cells ahead of the faces
    // it computes (GradWalk) where it can; cleared, they are formed over all cells before it (the
    // same bits, the plain form the tests compare with).
    bool grads_ahead = true;
    // The last update of the step found its depths and velocities finite, and nothing has
    // changed them since: the finite check of the step needs no pass of its own.
    bool level_finite = false;
    Array1<real> qx_pred, qy_pred;            // predicted unit discharges without the pressure term [m^2/s]
    int level_unconverged = 0;                // semi-implicit steps whose level equation did not converge
    Array1<real> aux1;                        // time-derivative coefficient of the momentum equations [m^3/s]
    Array1<real> aux2, aux3;                  // time-derivative sources of the v- and u-momentum equations [m^4/s^2]
    Array1<real> dcoef;                       // cell area over the momentum diagonal [s/m]
    Array1<real> dcoefx, dcoefy;              // gradient of dcoef [s/m^2]
    Array1<real> uhatx, uhaty, vhatx, vhaty;  // gradients of the pseudo-velocities (flow_pseudo_u) [1/s]
    Array1<real> anbsum;                      // neighbour coefficients over the momentum diagonal [-]
    Array1<real> resp, resu, resv;            // normalised residual per cell of the p, u and v equations [-]
    Array1<real> hpred;                       // predicted depth of the predictor step [m]
    Array1<real> upred, vpred;                // predicted velocity [m/s]
    Array1<real> aux4;                        // depth at the start of the run for the volume balance [m]
    // Second stage of the explicit step of second order (two-stage Heun step).
    // The depth the second stage reaches [m], kept whole only for the wall friction (which reads
    // it at the neighbours); its velocities go over the first stage's, and without wall friction
    // each cell's result is averaged with the start of the step as it is formed.
    Array1<real> h_stage;
    Array2<real> flux_stage;                  // face volume fluxes of the first stage [m^3/s]
    // Runs of cells whose face loops reach their neighbours by stride (Riemann-solver schemes).
    Array1<FaceRun> face_runs;
    // The active cells with a face toward a ghost cell, ascending (the eddy viscosity's wall
    // correction with every cell wet; empty: found by a scan of the neighbour table).
    Array1<int> ghost_side_cells;
    // Runs of cells whose faces all lead to cells at fixed strides (semi-implicit level sweeps).
    Array1<SweepRun> sweep_runs;
    // Bands of stretches of cells that the level sweeps run side by side (semi-implicit).
    SweepBands sweep_bands;
    // Runs of cells whose wet/dry-aware gradient stencils are one pattern (Riemann-solver schemes;
    // formed with the stencils by flow_step_stencils_follow, empty: every cell by its table).
    Array1<GradRun> grad_runs;

    // --- Water-volume balance totals [m^3] -----------------------------------------------
    double bal_stor = 0, bal_qbnd = 0, bal_qcell = 0, bal_prec = 0, bal_evap = 0;
    double bal_gross = 0;   // water moved through the boundary strings, by rain and evaporation, summed unsigned
    double bal_vol0 = -1;   // water held before the first balanced step; negative until then

    // --- Work storage of the wetting and drying (sized by flow_alloc, ncellsD entries) ---
    // Each is written only as far as the wet/dry front reaches (a list, a queue) or the rule
    // needs it (the no-ponding flags), so a run whose cells all stay wet touches none of it.
    Array1<int> wd_flag;              // connection flag of the no-ponding rule
    Array1<std::uint8_t> wd_mark;     // 1: in the queue of the narrow-channel rules; all 0 between calls
    Array1<int> wd_queue;             // cells waiting to be (re)examined; scratch flags of the stencil update
    Array1<int> wd_list;              // newly wetted cells, dry cells
    Array1<std::uint8_t> stencil_wet; // wet flags the gradient stencils were built with (Riemann-solver schemes)

    // --- Wall-distance search of the mixing-length model (sized on first use) -------------
    // The dry-cell centres sorted into uniform square bins over the grid extent, and the wet
    // flags the present wall distances were computed from: the distances are recomputed only
    // when a flag has changed since.
    struct WallBins {
      Array1<int> iwet;   // wet flags of the last computation, ncellsD entries; empty before it
      Array1<int> first;  // first entry of bin b in the lists below; bin b ends before first(b+1)
      Array1<int> ring;   // rings of bins from bin b to the nearest bin holding a dry cell
      Array1<int> cell;   // dry cells, bin by bin
      Array1<real> x, y;  // their centres [m]
      Array1<real> half;  // half the side of a square of their area [m]
    } wall;
  } work;
};
extern FlowVars flow;

// Advection scheme names by index 0..18; the card ADVECTION_SCHEME takes one of them.
constexpr int kNumAdvectionSchemes = 19;
extern const char* const flow_advection_names[kNumAdvectionSchemes];
// Turbulence model names by index 0..5.
extern const char* const flow_turb_names[6];
// Riemann solver names by index 1..3 (entry 0 unused).
extern const char* const flow_riemann_names[4];

// Stores every default of the hydrodynamic settings, including the relaxation factors, iteration
// limits and SOR factor of the solver settings. Reads nothing; calling it again restores them.
void flow_default();

// Creates the flow arrays that the settings call for, from grid.ncells, ncellsD and nmaxfaces,
// all zero except the wet flags (1) and the wall distance (1e8).
void flow_alloc();
// Releases every flow array.
void flow_dealloc();

}  // namespace tav
