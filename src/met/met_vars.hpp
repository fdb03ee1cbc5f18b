// Meteorological forcing switches that other modules read: where wind and atmospheric pressure
// come from, and the wind, stress and pressure fields on the flow cells. The forcing itself is
// not built yet; every switch stays off and the fields stay empty.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct MetVars {
  struct Settings {
    bool sta_on = false;          // wind from met stations
    bool wind_curve_on = false;   // wind from one curve for the whole grid
    bool wind_field_on = false;   // spatially variable wind field
    bool press_curve_on = false;  // atmospheric pressure from a curve
    bool press_field_on = false;  // spatially variable pressure field
    int wind_field_fmt = 0;       // format code of the wind field files
    bool rain_evap_on = false;    // rain or evaporation forcing
    real precip_rate = 0.0f;      // precipitation rate [m/h]
    real evap_rate = 0.0f;        // evaporation rate [m/h]
  } settings;
  struct State {
  } state;
  struct Work {
    real wind_velx = 0.0f, wind_vely = 0.0f;  // uniform wind of the wind curve now [m/s]
    real wind_taux = 0.0f, wind_tauy = 0.0f;  // its kinematic surface stress, ramp included [m^2/s^2]
    Array1<real> wind_u, wind_v;              // wind velocity of each cell [m/s]
    Array1<real> wind_tauxc, wind_tauyc;      // surface wind stress of each cell [N/m^2]
    Array1<real> patm;                        // atmospheric pressure of each cell [Pa]
    Array1<real> dpatmx, dpatmy;              // atmospheric pressure gradient [Pa/m]
  } work;
};
extern MetVars met;

void met_default();

// Wind forcing of any kind is present.
inline bool met_wind_on() { return met.settings.sta_on || met.settings.wind_curve_on || met.settings.wind_field_on; }
// Atmospheric pressure forcing is present.
inline bool met_press_on() { return met.settings.press_curve_on || met.settings.press_field_on; }

}  // namespace tav
