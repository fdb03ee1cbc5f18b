// The quasi-3D module: settings of the vertical current profiles (streamwise, transverse and
// surf-zone forms, vertical eddy viscosity, wave-current interaction, profile points and output
// layers), their cards and summary, and the module's arrays: the momentum dispersion terms, the
// surface deviations and the point and layer velocities.
// Lifecycle: q3d_default, q3d_cards; when the mode is on q3d_init and q3d_print; then
// q3d_dispersion (q3d_dispersion.hpp) at the end of the set-up and in every outer iteration of
// the implicit step; q3d_dealloc at the end.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/q3d_profile.hpp"

namespace tav {

class CardFile;
struct CardDoc;

enum Q3dStreamProfile : int { kQ3dStreamNone = 0, kQ3dStreamLog = 1, kQ3dStreamPower = 2 };
enum Q3dTransProfile : int { kQ3dTransNone = 0, kQ3dTransLinear = 1 };
enum Q3dSurfProfile : int { kQ3dSurfNone = 0, kQ3dSurfQuad = 1, kQ3dSurfLog = 2 };
// The current handed to the wave model.
enum Q3dWaveEffVel : int { kQ3dEffNone = 0, kQ3dEffMean = 1, kQ3dEffSurface = 2, kQ3dEffWeighted = 3 };

struct Q3dVars {
  struct Settings {
    bool on{};                   // quasi-3D mode
    bool to_flow{};              // dispersion terms enter the momentum equations
    bool wave_cur_dev{};         // wave-current deviation of the profile
    real wave_cur_factor{};      // scale of the wave-current deviation [-]
    int wave_effvel{};           // current passed to the wave model, Q3dWaveEffVel
    int prof_stream{};           // streamwise profile, Q3dStreamProfile
    int prof_trans{};            // transverse profile, Q3dTransProfile
    int prof_surf{};             // surf-zone profile, Q3dSurfProfile
    real visv_base{};            // background vertical eddy viscosity [m^2/s]
    real visv_cel{};             // wave-celerity coefficient of the vertical viscosity [-]
    real visv_shear{};           // current-shear coefficient of the vertical viscosity [-]
    real visv_eff{};             // surface stress factor of the breaking waves [-]
    real visv_slope{};           // base of the surf-zone viscosity gradient [m/s]
    real visv_slope_coef{};      // coefficient of the surf-zone viscosity gradient [-]
    int nsig{};                  // profile points of the observation output
    int nlay{};                  // output layers
    bool layers_on{};            // layer velocities written with the global output
  } settings;
  // Nothing of the module goes into a hot start: the terms follow from the flow state.
  struct State {
  } state;
  struct Work {
    Array1<real> f3dxx, f3dxy, f3dyy;  // dispersion terms, h times the depth mean of u'u', u'v', v'v' [m^3/s^2]
    Array1<real> f3du, f3dv;           // their divergence as momentum sources, unramped [m^2/s^2]
    Array1<real> udsx, udsy;           // deviation of the surface velocity from the depth mean [m/s]
    Array1<real> obs1, obs2, obs3;     // profile points: y and x velocity [m/s], relative height [-]
    Array1<real> zlay;                 // relative heights of the output layers [-]
    Array2<real> ulay, vlay;           // x and y velocity of layer k in cell i [m/s]
  } work;
};
extern Q3dVars q3d;

// Word lists of the profile and wave-velocity cards, by index.
extern const char* const q3d_stream_names[3];
extern const char* const q3d_trans_names[2];
extern const char* const q3d_surf_names[3];
extern const char* const q3d_effvel_names[4];

void q3d_default();
// Offered the name of the current card line; sets found to false when it is no quasi-3D card.
void q3d_cards(CardFile& cards, const std::string& card, bool& found);
// The card reference of the quasi-3D cards.
std::vector<CardDoc> q3d_card_reference();
// Creates the arrays, raises the background viscosity to the water's and keeps at most one of
// the celerity and shear coefficients (celerity first).
void q3d_init();
void q3d_print();
void q3d_dealloc();

// The viscosity coefficients of the settings with the water's viscosity and gravity.
Q3dViscCoef q3d_visc_coef();

}  // namespace tav
