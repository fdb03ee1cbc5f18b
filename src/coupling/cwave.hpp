// Constant waves: one wave height, period and direction over the whole flow grid, steady for the
// whole run, in place of the wave model or wave datasets (run mode 5). Cards and summary, the
// set-up of the wave fields on the flow cells, and the per-step wavelength and orbital
// velocities that follow the changing depth and current. Constant waves carry no radiation-stress
// forcing, no breaking and no roller.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

class CardFile;

struct CwaveVars {
  struct Settings {
    bool on = false;     // constant waves act on the flow
    real hgt = 0.08f;    // significant wave height [m]
    real per = 1.5f;     // peak wave period [s]
    real dir = 0.0f;     // mean wave direction, in the frame of the grid angle [deg]
  } settings;
};
extern CwaveVars cwave;

void cwave_default();
// Offered the name of the current card line; found is true when it is a constant-wave card.
void cwave_cards(CardFile& cards, const std::string& card, bool& found);
// The constant-wave cards, for the card reference.
struct CardDoc;
std::vector<CardDoc> cwave_card_reference();
// Summary, console then log, after a blank line; nothing while constant waves are off.
void cwave_print();
// Sizes the wave fields of the flow cells and fills them from the settings, run mode 5; then
// the first cwave_step.
void cwave_init();
// Wavelength, bottom and representative orbital velocity of every active cell at the current
// depth and current.
void cwave_step();

// The per-cell work of cwave_step: for cells 1..n, wavelength of angular frequency sigma [rad/s]
// towards theta [rad, grid frame] at depth h on the current (u, v) [m/s], and the orbital
// velocities of height whgt [m] and period wper [s] with gravity grav [m/s^2]. Without waves
// (height 0 or less) the wavelength is 10 m and the velocities 0.
void cwave_props_kernel(int n, bool waves, real sigma, real theta, real grav, View1<const real> h,
                        View1<const real> u, View1<const real> v, View1<const real> whgt, View1<const real> wper,
                        View1<real> wlen, View1<real> worb, View1<real> worbrep);

}  // namespace tav
