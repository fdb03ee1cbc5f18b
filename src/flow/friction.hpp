// The friction module of the hydrodynamic model: the bottom roughness (dynamic from bedforms and
// grains, or a drag coefficient, Manning's n, roughness height or linear coefficient, constant or
// from a dataset), wall and bed-slope friction, the wave-current bed stress model and the
// per-cell drag coefficient, Manning's n, roughness length, effective velocity and bed stress
// that the momentum, sediment and output code read.
//
// Lifecycle: fric_default, fric_cards, fric_init (after flow_init), fric_print; per step
// fric_roughness_update (dynamic roughness only) and fric_coef; fric_dealloc at the end.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/friction_formulas.hpp"
#include "flow/wave_fields.hpp"

namespace tav {

class CardFile;
struct CardDoc;

// Bottom roughness input.
enum FricRoughType : int {
  kRoughDynamic = 0,  // roughness length from bedforms, grains and transport, every step
  kRoughDrag = 1,     // drag coefficient
  kRoughManning = 2,  // Manning's n
  kRoughHeight = 3,   // Nikuradse roughness height
  kRoughLinear = 4,   // linear friction coefficient (constant only)
};

// The ripple method whose ripples carry over from step to step (SOULSBY_WHITEHOUSE): with the
// dynamic roughness, the hot start carries its ripple heights, lengths and directions.
constexpr int kFricRippleMemory = 4;

struct FricVars {
  struct Settings {
    int rough_type = kRoughDynamic;  // bottom roughness input, FricRoughType
    std::string dset_file;           // roughness dataset file
    std::string dset_path;           // roughness dataset path inside the file
    bool const_on = false;           // the roughness is one constant, not a dataset
    real const_value = 0.0f;         // that constant: n [s/m^(1/3)], cd [-], ks [m] or r [m/s]
    bool wall_on{};                  // wall friction
    real wall_factor{};              // wall roughness length over the cell's roughness length [-]
    bool bedslope_on{};              // bed-slope friction factor
    bool bedslope_apply = false;     // the factor applies: bedslope_on with morphology during the ramp
    int wc_model = kWcQuad;          // wave-current mean bed stress model, FricWcModel
    real wave_coef{};                // wave coefficient k of the QUAD model [-]
    bool wave_on{};                  // wave boundary-layer streaming
    int ripple_method = 1;           // 1 SOULSBY, 2 RAUDKIVI, 3 VAN_RIJN, 4 SOULSBY_WHITEHOUSE
    int transp_method = 1;           // transport roughness: 1 grain-stress excess, 2 sheet flow
    real ripple_scale{};             // scale factor of the ripple roughness [-]
    real megar_scale = 1.0f;         // scale factor of the megaripple roughness [-]
    real dune_scale{};               // scale factor of the dune roughness [-]
    real grain_scale{};              // scale factor of the grain roughness [-]
    real transp_scale{};             // scale factor of the transport roughness [-]
    real ripple_tscale = 180000.0f;  // decay time scale Tb of ripples on an immobile bed [s]
    FricWcCoef wc;                   // coefficients of the wave-current model (fric_init)
    // Something reads Manning's n within or after every step (flux boundaries, sediment): each
    // step forms it. Without such a reader (run set-up decides) a step may leave a derived
    // Manning's n behind, and the occasional reader (output) brings it level first.
    bool manning_each_step = true;
  } settings;

  // What a step leaves for the next one that does not follow from the flow state: the roughness
  // length (with the dynamic roughness a step behind the flow state, which the hot start carries)
  // and the ripples (Soulsby-Whitehouse ripples grow and decay from step to step). Per-cell arrays,
  // ncellsD entries. The ripples are allocated with the dynamic roughness only.
  struct State {
    Array1<real> kstot;       // roughness length z0, the roughness height over 30 [m]
    Array1<real> ripple_len;  // ripple length [m]
    Array1<real> ripple_hgt;  // ripple height [m]
    Array1<real> ripple_aux;  // ripple direction of the Soulsby-Whitehouse ripples [rad]
  } state;

  // Per-cell arrays, ncellsD entries (active cells, then ghost cells).
  struct Work {
    Array1<real> cfrict;    // bottom drag coefficient [-]
    Array1<real> manning;   // Manning's n [s/m^(1/3)]
    Array1<real> uelwc;     // wave-current effective velocity [m/s]
    Array1<real> taubm;     // mean bed shear stress [Pa]
    Array1<real> taubmax;   // bed friction velocity sqrt(taubm/rhow) [m/s]
    Array1<real> aux1;      // linearised bed friction of the implicit momentum equations (implicit scheme)
    Array1<real> aux2;      // the same for the semi-implicit scheme
    Array1<real> bedslope;  // bed-slope friction factor [-]; with bedslope_on only (1 otherwise)
    Array1<real> depth;     // the depth the formulas see: the water depth, at least hmin [m]
    // Manning's n lags the drag coefficient: the last fric_coef was asked not to form it (a
    // derived Manning's n only; fric_manning_update brings it level from the depth that call saw:
    // with the dynamic roughness, whose update forms depth anew before the next call, kept in
    // manning_depth, cells 1..ncells, allocated with it only; otherwise depth itself).
    bool manning_behind = false;
    Array1<real> manning_depth;
    // A full call found a drag coefficient of zero everywhere and formed what stays the same at
    // every depth and current (see fric_coef).
    bool zero_drag_formed = false;
    // The bed stress holds +0 in every cell as created: no call has written a stress yet, and
    // the frictionless calls write none (see fric_coef).
    bool taubm_zero = true;
    // Dynamic roughness only: the other bedforms and the roughness heights [m].
    Array1<real> dune_len, dune_hgt;
    Array1<real> megar_len, megar_hgt;
    Array1<real> ksripple, ksmegar, ksdune, ksgrain, kstrans;
  } work;
};
extern FricVars fric;

// Names of the bottom-friction inputs 0..3 and of the wave-current models 1..7 (entry 0 unused).
extern const char* const fric_input_names[4];
extern const char* const fric_wc_names[8];

// Wave fields on the flow cells that the wave-current bed stress reads (from the wave coupling).
struct FricWaveFields {
  View1<const real> worb;     // bottom orbital velocity [m/s]
  View1<const real> worbrep;  // representative bottom orbital velocity [m/s]
  View1<const real> wper;     // wave period [s]
  View1<const real> wang;     // wave direction [rad]
};

// Bed material that the dynamic roughness reads (from the sediment module).
struct FricBedMaterial {
  View1<const real> d50, d90;        // grain diameters [m]
  real rhosed = 2650.0f;             // sediment density [kg/m^3]
  real (*shields_crit)(real dstar);  // critical Shields number of the dimensionless grain size
};

void fric_default();
// Offered the name of the current card line; sets found to false when it is no friction card.
void fric_cards(CardFile& cards, const std::string& card, bool& found);
// The card reference of the module: its plain cards from their rows, then its other cards.
std::vector<CardDoc> fric_card_reference();
// Creates and fills the friction arrays from the roughness input; see the module comment.
void fric_init();
void fric_print();
void fric_dealloc();

// Drag coefficient, Manning's n and roughness length of every active cell from the roughness
// input at the current depth; the bed-slope factor; the current speed flow.work.uv, effective
// velocity, bed stress and friction velocity. With waves (run mode 3 or more and wave fields
// given) by the wave-current model, otherwise by the current alone.
//
// A derived Manning's n (every roughness input but Manning's n itself) is read only by flux
// boundaries within a step, by sediment after it and by output at output times, so a call that
// nothing reads before the next call (an implicit outer iteration, the first of two explicit
// stages, any call of a run without flux boundaries and sediment) may leave it out (with_manning
// false): it then keeps the values of the last call that formed it, and the depth of this call,
// until fric_manning_update or a full call.
void fric_coef(const FricWaveFields* waves = wave_fric_fields(), bool with_manning = true);
// Manning's n from the stored drag coefficient at the depth of the last fric_coef when that call
// left it out, the values a full call would have given; nothing otherwise. Every reader of a
// Manning's n that may lag calls it first.
void fric_manning_update();
// Drag coefficient times effective velocity of one point by the wave-current model [m/s].
real fric_wavecur_stress(real h, real cd, real z0, real u, real v, real us, real vs, real worb, real worbrep,
                         real wper, real wang);
// Dynamic roughness: bedforms and roughness heights of every active cell and their total as a
// roughness length; without wave fields Uw = 0 and T = 8 s.
void fric_roughness_update(const FricBedMaterial& bed, const FricWaveFields* waves = wave_fric_fields());

}  // namespace tav
