// Surface roller settings and storage: whether the roller runs, its transport scheme, dissipation
// and efficiency coefficients, iteration tolerance and Courant number (cards and summary), and
// the start-of-run preparation of a coupled run: the wave-grid spacings the roller's differences
// divide by and the roller arrays on the wave grid. The roller mass-flux switch is a hydrodynamic
// card (flow.settings.roller_mass_flux); the preparation keeps it off while the roller is off.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

class CardFile;

enum RollerScheme : int { kRollerUpwind1 = 1, kRollerLax = 2, kRollerUpwind2 = 3 };

struct RollerVars {
  struct Settings {
    bool on = false;                  // surface roller runs
    int scheme = kRollerUpwind1;      // transport scheme: 1 first-order upwind, 2 Lax-Wendroff,
                                      // 3 second-order upwind
    real diss_coef = 0.1f;            // roller dissipation coefficient beta [-]
    real eff_coef = 1.0f;             // fraction of the breaking dissipation that feeds the roller [-]
    real tol = 0.001f;                // convergence tolerance of the roller iteration [-]
    real courant = 0.5f;              // Courant number of the roller's pseudo-time step [-]
  } settings;
  struct State {
    Array2<real> en;  // roller energy variable R, twice the roller energy per unit area, on the
                      // wave grid; carried from one solve to the next [J/m^2 over density]
  } state;
  struct Work {
    // Spacings of the wave grid [m]: centred (neighbour to neighbour, one-sided at the ends) and
    // forward (the last repeats the one before it), along I and J.
    Array1<real> dxc, dyc, dxf, dyf;
    Array2<real> diss;    // roller dissipation g beta R / c of the last solve
    Array2<real> fx, fy;  // roller force per unit water density along I and J of the last solve
  } work;
};
extern RollerVars roller;

void roller_default();
// Offered the name of the current card line; found is true when it is a roller card.
void roller_cards(CardFile& cards, const std::string& card, bool& found);
// The roller cards, for the card reference.
struct CardDoc;
std::vector<CardDoc> roller_card_reference();
// Settings summary, console then log, after a blank line.
void roller_print();
// Start-of-run preparation of a coupled run from the wave-grid point distances xc (along I) and
// yc (along J) and the cell sizes dx, dy [m]: the spacing arrays; the warning when the roller
// mass flux is on without the roller (the mass flux then goes off); the roller arrays (zero) when
// the roller is on. A grid of fewer than 3 points along I or 2 along J cannot carry the roller's
// differences: every spacing is then the cell size, and a roller that is on warns and goes off.
void roller_check(const Array1<real>& xc, const Array1<real>& yc, const Array1<real>& dx, const Array1<real>& dy);

}  // namespace tav
