// Meteorological forcing switches that other modules read: where wind and atmospheric pressure
// come from. The forcing itself is not built yet; every switch stays off.
#pragma once

namespace tav {

struct MetVars {
  struct Settings {
    bool sta_on = false;          // wind from met stations
    bool wind_curve_on = false;   // wind from one curve for the whole grid
    bool wind_field_on = false;   // spatially variable wind field
    bool press_curve_on = false;  // atmospheric pressure from a curve
    bool press_field_on = false;  // spatially variable pressure field
    int wind_field_fmt = 0;       // format code of the wind field files
  } settings;
  struct State {
  } state;
  struct Work {
  } work;
};
extern MetVars met;

void met_default();

// Wind forcing of any kind is present.
inline bool met_wind_on() { return met.settings.sta_on || met.settings.wind_curve_on || met.settings.wind_field_on; }
// Atmospheric pressure forcing is present.
inline bool met_press_on() { return met.settings.press_curve_on || met.settings.press_field_on; }

}  // namespace tav
