// Grain properties of the sediment formula library: the dimensionless grain size, fall
// velocities, critical Shields numbers, the limits and diameters of size classes and the
// porosity of a sand bed. Pure single-precision functions of their arguments: lengths in m,
// velocities in m/s, viscosity in m^2/s.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Dimensionless grain size D* = d ((s - 1) g / nu^2)^(1/3) (Soulsby 1997, eq. 75), with the
// specific gravity s of the grains.
real sed_dimless_diam(real g, real nu, real s, real d);

// Settling velocity (Soulsby 1997, eq. 102, with the hindered-settling factor of eq. 107):
// (nu/d) (sqrt(10.36^2 + 1.049 (1 - c)^4.7 D*^3) - 10.36), c the volume concentration.
real sed_fall_soulsby(real nu, real d, real dstar, real c);
// Settling velocity of grains of Corey shape factor sp (Wu and Wang 2006):
// M = 53.5 e^(-0.65 sp), N = 5.65 e^(-2.5 sp), n = 0.7 + 0.9 sp,
// w = (M nu / (N d)) (sqrt(1/4 + (4 N D*^3 / (3 M^2))^(1/n)) - 1/2)^n.
real sed_fall_wuwang(real nu, real sp, real d, real dstar);

// Critical Shields number (Soulsby 1997, eq. 77): 0.30/(1 + 1.2 D*) + 0.055 (1 - exp(-0.02 D*)).
real sed_shields_crit_soulsby(real dstar);
// Critical Shields number in steps of D* (Wu and Wang 1999); 0.052 from D* = 150 on, and for a
// D* that is not a number.
real sed_shields_crit_wuwang(real dstar);

// Class limits l(1..n+1) of n >= 2 classes of diameters d(1..n) (ascending): each interior limit
// is the geometric mean of its two neighbours' diameters, the end limits are extrapolated so that
// every diameter is the geometric mean of its class limits. One class gets the limits d/sqrt(2)
// and d sqrt(2) of a class one octave (one phi unit) wide.
void sed_limits_from_diams(int n, View1<const real> d, View1<real> lim);
// Class diameters d(1..n): the geometric means of the limits l(k), l(k+1).
void sed_diams_from_limits(int n, View1<const real> lim, View1<real> d);

// Diameter d below which the cumulative fraction p of one mixture of n classes of fractions
// f(1..n) lies, between the class limits lim(1..n+1) (lnlim their natural logarithms): ln d
// linear in the cumulative fraction across the class that holds p; p at or above the sum of the
// fractions gives the top limit. Neighbouring limits whose key(1..n+1) entries agree within
// 1e-6 count as one point: the bracket widens to the ends of such a run.
void sed_mix_percentile(int n, View1<const real> key, View1<const real> lim, View1<const real> lnlim,
                        View1<const real> f, real p, real& d);

// Further settling velocities: van Rijn (1984) in its three size ranges, Zhang (1961) and
// Rubey (1933).
real sed_fall_vanrijn(real g, real nu, real s, real d);
real sed_fall_zhang(real g, real nu, real s, real d);
real sed_fall_rubey(real g, real nu, real s, real d);
// Porosity of a freshly deposited bed (Wu and Wang 2006) of median diameter d50 in mm:
// 0.13 + 0.21 / (d50 + 0.002)^0.21.
real sed_porosity_wuwang(real d50_mm);

}  // namespace tav
