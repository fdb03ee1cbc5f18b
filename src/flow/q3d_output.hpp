// Quasi-3D profiles for output and for the wave model: the profile of a cell at given relative
// heights (observation points), the velocities of the output layers of every cell, and the
// surface velocity that the flow-to-wave interpolation may pass to the wave model.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/q3d_dispersion.hpp"

namespace tav {

// Velocity of a profile at the n relative heights z(1..n) into (u, v); kind 0 writes nothing.
void q3d_profile_eval(const Q3dCellProfile& p, int n, View1<const real> z, View1<real> u, View1<real> v);

// Profile of cell i at the heights z(1..n) (none of them 0 or 1) and its parameters. A dry cell
// gives kind 0, zero parameters and zero velocities; a wet cell of kind 0 leaves the velocity
// columns as they were.
void q3d_profile_points(int i, int n, View1<const real> z, Q3dCellProfile& prof, View1<real> uprof, View1<real> vprof,
                        const Q3dWaveFields* waves = nullptr, const Q3dWind* wind = nullptr);

// q3d.work.ulay and vlay: the profile of every active cell at the layer heights q3d.work.zlay
// (not layer means); dry cells get zero, cells of kind 0 keep their values.
void q3d_layer_velocity(const Q3dWaveFields* waves = wave_q3d_fields(), const Q3dWind* wind = nullptr);

// Surface velocity (ux, uy)(1..ncells) [m/s]: the current relative to the wave mass-flux velocity
// plus the surface deviation, which is stored in q3d.work.udsx, udsy. Under waves every wet cell
// takes the surf-zone form; without waves a streamwise profile NONE keeps the stored deviation.
// Dry cells get 0.
void q3d_wave_velocity(View1<real> ux, View1<real> uy, const Q3dWaveFields* waves = nullptr,
                       const Q3dWind* wind = nullptr);

}  // namespace tav
