// The wind and pressure forcing of each step: the wind and pressure curves (uniform over the
// grid), the met stations (inverse-distance weighted to the cells), the Eulerian stress of each,
// the pressure offset of the water-level boundaries (inverse barometer) and the Lagrangian wind
// coefficient of the implicit scheme. The per-cell loops are kernels over views.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct BndForceFields;

// Curves: read once at set-up, evaluated every step at the model time.
void met_wind_curve_read();
void met_pres_curve_read();
// Uniform wind of the curve now; in the Eulerian frame its ramped kinematic stress.
void met_wind_curve_update();
// Inverse barometer: ramp (p_amb - p) / (g rho) added to the level of every tidal-constituent and
// single water-level boundary entry.
void met_pres_curve_update();

// Met stations: positions, series (read, cleaned, turned into 10 m components, smoothed) and the
// weight of every station at every active cell.
void met_station_init();
// Station winds now (ramped), weighted to the cells; in the Eulerian frame the cell stresses.
void met_stations_update();

// Lagrangian wind coefficient of every active cell from the wind relative to the current.
void met_wind_stress();

// Every update of the step whose input is configured, in order: wind curve, pressure curve,
// wind and pressure fields, stations.
void met_step_update();
// The switches, scalars and fields of the wind and pressure that the boundaries and the momentum
// equations read, bound into the surface-forcing record the flow step hands over.
void met_bind_force(BndForceFields& bf);
// The update of the step and the binding: what the flow steps call after the boundary values.
void met_step_forcing(BndForceFields& bf);

// Inverse-distance weights wt(k, i) of nsta stations at (sx, sy) for the n cells at (x, y) with
// powers pw: d^-p normalised to sum 1; a station at a cell centre takes its whole weight.
void met_station_weights(int n, int nsta, View1<const real> sx, View1<const real> sy, View1<const real> pw,
                         View1<const real> x, View1<const real> y, View2<real> wt);
// Cell wind (wu, wv) = sum over stations of wt(k, i) (uc, vc)(k) for the n cells.
void met_stations_kernel(int n, int nsta, View2<const real> wt, View1<const real> uc, View1<const real> vc,
                         View1<real> wu, View1<real> wv);
// Eulerian kinematic stress of the cell winds: rho_ratio |W| Cd(|W|) W.
void met_cell_stress_kernel(int n, real rho_ratio, real kappa, View1<const real> wu, View1<const real> wv,
                            View1<real> tx, View1<real> ty);
// Lagrangian coefficient c ramp rho_ratio |Wr| Cd(|Wr|) A with Wr = W - U + Us, W the cell wind.
void met_aux_kernel(int n, real c, real kappa, View1<const real> wu, View1<const real> wv, View1<const real> u,
                    View1<const real> v, View1<const real> us, View1<const real> vs, View1<const real> areap,
                    View1<real> aux);
// The same with one wind (wx, wy) for every cell.
void met_aux_uniform_kernel(int n, real c, real kappa, real wx, real wy, View1<const real> u, View1<const real> v,
                            View1<const real> us, View1<const real> vs, View1<const real> areap, View1<real> aux);

}  // namespace tav
