// Rows of the global-output dataset table for the meteorological forcing. The group announces
// itself (the progress line) only when it writes wind.
#include "met/met_out_fields.hpp"

#include <cmath>

#include "common/out_fields.hpp"
#include "common/out_vars.hpp"
#include "grid/grid_vars.hpp"
#include "met/met_vars.hpp"

namespace tav {

namespace {

// Wind from stations or fields announces the group; format 7 fields carry the stress only.
void write_wind_fields(const OutSink& w) {
  const MetVars::Work& mw = met.work;
  // Called ahead of the format test, so the group is announced even when a stress-format input
  // leaves no velocity to write.
  w.progress();
  if (met.settings.wind_field_fmt == MetFieldFormat::kStress) return;
  w.vector("Wind_Velocity", mw.wind_u, mw.wind_v, "m/s", kOutAll);
  if (out.settings.windmag_on) {
    // out.work.s3 is scratch space that the other writers here overwrite too, so the magnitude is
    // written out straight after it is computed.
    out_magnitude(grid.ncells, mw.wind_u, mw.wind_v, out.work.s3);
    w.scalar("Wind_Magnitude", out.work.s3, "m/s", kOutAll);
  }
}

void write_wind_stress_mag(const OutSink& w) {
  const MetVars::Work& mw = met.work;
  // Derives the magnitude from the current stress components on each call; the result in s3 lasts
  // only until the next writer reuses that array.
  out_magnitude(grid.ncells, mw.wind_tauxc, mw.wind_tauyc, out.work.s3);
  w.scalar("Wind_Stress_Magnitude", out.work.s3, "N/m^2", kOutAll);
}

// The curve's wind is one vector for the whole grid.
void write_wind_curve(const OutSink& w) {
  const MetVars::Work& mw = met.work;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  Array1<real>& c = out.work.s3;
  w.progress();
  // One root serves the whole grid because the wind is uniform: components 3 and 4 m/s give 5 m/s
  // in every cell.
  const real mag = std::sqrt(mw.wind_velx * mw.wind_velx + mw.wind_vely * mw.wind_vely);
  // The sink takes per-cell arrays, so the single vector is spread over cells 1 to grid.ncells of
  // the scratch arrays.
  for (int i = 1; i <= grid.ncells; ++i) {
    a(i) = mw.wind_velx;
    b(i) = mw.wind_vely;
    c(i) = mag;
  }
  w.vector("Wind_Velocity", a, b, "m/s", kOutAll);
  w.scalar("Wind_Magnitude", c, "m/s", kOutAll);
}

// Separates the two rows named Wind_Velocity: the station and field row uses this test and the
// curve row its negation, so they are never both on. With stations and a curve configured
// together, the station row is the active one.
bool wind_fields() { return met.settings.sta_on || met.settings.wind_field_on; }

}  // namespace

// The conditions and array getters are functions without captures that read the global settings
// when called, not when the table is built. Later changes to those settings therefore take effect
// without rebuilding it. The getters return references, so the pressure arrays are not copied.
std::vector<OutField> met_out_fields() {
  return {
      {.group = kOutMet, .name = "Wind_Velocity", .unit = "m/s", .cells = kOutAll, .on = wind_fields,
       .write = write_wind_fields, .what = "wind velocity of stations or fields, with its magnitude", .sup = "wind",
       .sup_write = [](const OutSupSink& w) {
         // Format 7 fields carry the stress only.
         if (met.settings.wind_field_fmt != MetFieldFormat::kStress)
           w.vector("Wind_Velocity", "wind", met.work.wind_u, met.work.wind_v);
       },
       // The Tecplot files take the wind stress of a wind curve or of wind fields.
       .tec = " ,\"tauwindx\",\"tauwindy\"\n",
       .tec_on = [] { return met.settings.wind_curve_on || met.settings.wind_field_on; },
       .tec_write = [](const OutTecSink& w) {
         // The blocks must follow the order of the names in `.tec`, x before y, or the columns
         // would be mislabelled.
         w.block(met.work.wind_tauxc);
         w.block(met.work.wind_tauyc);
       }},
      {.group = kOutMet, .name = "Wind_Stress", .unit = "N/m^2", .cells = kOutAll,
       .on = [] { return wind_fields() && out.settings.windstress_on; },
       .write = [](const OutSink& w) {
         // In the Lagrangian frame these arrays keep the zeros from met_init, so the dataset is
         // still written but holds no stress.
         w.vector("Wind_Stress", met.work.wind_tauxc, met.work.wind_tauyc, "N/m^2", kOutAll);
       },
       .what = "wind stress of stations or fields", .sup = "wndstr",
       .sup_write = [](const OutSupSink& w) {
         // Passes the same component arrays as the main output, under the key that `.sup` gives
         // for this row.
         w.vector("Wind_Stress", "wndstr", met.work.wind_tauxc, met.work.wind_tauyc);
       }},
      {.group = kOutMet, .name = "Wind_Stress_Magnitude", .unit = "N/m^2", .cells = kOutAll,
       .on = [] { return wind_fields() && out.settings.windstressmag_on; }, .write = write_wind_stress_mag,
       .what = "magnitude of the wind stress of stations or fields"},
      {.group = kOutMet, .name = "Wind_Velocity", .unit = "m/s", .cells = kOutAll,
       .on = [] { return !wind_fields() && met.settings.wind_curve_on; }, .write = write_wind_curve,
       .what = "wind velocity of the wind curve, with its magnitude"},
      {.group = kOutMet, .name = "Atm_Pressure", .unit = "Pa", .cells = kOutAll, .on = [] { return out.settings.atmpres_on; },
       .array = []() -> const Array1<real>& { return met.work.patm; }, .what = "atmospheric pressure",
       .tec = " ,\"pressatm\"\n", .tec_on = [] { return met.settings.press_field_on; },
       .tec_write = [](const OutTecSink& w) { w.block(met.work.patm); }},
      {.group = kOutMet, .name = "Atm_Pressure_GradX", .unit = "Pa/m", .cells = kOutAll,
       .on = [] { return out.settings.atmpresgrad_on; }, .array = []() -> const Array1<real>& { return met.work.dpatmx; },
       .what = "x gradient of the atmospheric pressure"},
      {.group = kOutMet, .name = "Atm_Pressure_GradY", .unit = "Pa/m", .cells = kOutAll,
       .on = [] { return out.settings.atmpresgrad_on; }, .array = []() -> const Array1<real>& { return met.work.dpatmy; },
       .what = "y gradient of the atmospheric pressure"},
  };
}

}  // namespace tav
