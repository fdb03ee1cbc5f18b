/*
 * Turns the chosen adaptation length or time of each cell into the coefficient alphat, which is
 * zero in dry cells. sed_adapt_total selects the method; the two combined methods first refresh
 * the bed and suspended lengths, then merge them into vltot and convert that. The fall velocity is
 * a divisor throughout, so ws must be positive before the call; sed_adapt_fall fills such an
 * array.
 */
#include "sediment/sed_adapt.hpp"

#include <algorithm>
#include <cmath>

#include "sediment/sed_grain.hpp"

namespace tav {

namespace {

real clamp_alpha(real a) { return std::max(std::min(a, 30.0f), 0.1f); }

// Length of the erosion or deposition method: deposition where the bed rose in the last update.
real eros_depo(real dzb, real ero, real dep) { return dzb > 0.0f ? dep : ero; }

void bed_lengths(int ncells, const SedAdaptSettings& s, const SedAdaptFields& f, View1<real> vlbed) {
  // Least length, five times hdry: it keeps the length above zero in still water, where U T
  // vanishes. With hdry = 0.05 it is 0.25.
  const real p = 5.0f * s.hdry;
  switch (s.bed) {
    case SedAdaptBed::kConstantTime:
      for (int i = 1; i <= ncells; ++i) vlbed(i) = std::max(f.uv(i) * s.atime_bed, p);
      break;
    case SedAdaptBed::kConstantErosDepoLength:
      // A bed change of exactly zero counts as erosion.
      for (int i = 1; i <= ncells; ++i) vlbed(i) = std::max(eros_depo(f.dzb(i), s.alen_bed_ero, s.alen_bed_dep), p);
      break;
    case SedAdaptBed::kDepthDependant:
      for (int i = 1; i <= ncells; ++i) vlbed(i) = std::max(s.adepth_bed * f.h(i), p);
      break;
    default:  // constant or spatial length: the lengths of the set-up stay
      break;
  }
}

void susp_lengths(int ncells, const SedAdaptSettings& s, const SedAdaptFields& f, View1<real> vlsus) {
  const real p = 5.0f * s.hdry;
  switch (s.susp) {
    case SedAdaptSusp::kConstantTime:
      for (int i = 1; i <= ncells; ++i) vlsus(i) = std::max(f.uv(i) * s.atime_susp, p);
      break;
    case SedAdaptSusp::kConstantAlpha:
      // Inverse of alpha_from_length: U = 1, h = 2, ws = 0.02 and a coefficient of 0.5 give L =
      // 200, and 1 * 2 / (0.02 * 200) returns 0.5 unless the least length takes over.
      for (int i = 1; i <= ncells; ++i) vlsus(i) = std::max(f.uv(i) * f.h(i) / (f.ws(i) * s.acoef_susp), p);
      break;
    case SedAdaptSusp::kConstantErosDepoLength:
      for (int i = 1; i <= ncells; ++i) vlsus(i) = std::max(eros_depo(f.dzb(i), s.alen_susp_ero, s.alen_susp_dep), p);
      break;
    case SedAdaptSusp::kArmaniniDiSilvio:
      for (int i = 1; i <= ncells; ++i) {
        const real a = sed_alpha_armanini(s.sqrtg, f.h(i), f.d90(i), f.ws(i), f.ustar(i));
        vlsus(i) = std::max(f.uv(i) * f.h(i) / (f.ws(i) * a), p);
      }
      break;
    case SedAdaptSusp::kLin:
      for (int i = 1; i <= ncells; ++i)
        vlsus(i) = std::max(f.uv(i) * f.h(i) / (f.ws(i) * sed_alpha_lin(f.ws(i), f.ustar(i))), p);
      break;
    case SedAdaptSusp::kGallappatti:
      // Without flow or without bed shear the time scale is undefined (0/0): the least length.
      for (int i = 1; i <= ncells; ++i) {
        const real u = f.uv(i), us = f.ustar(i);
        vlsus(i) = (u > 0.0f && us > 0.0f) ? std::max(u * sed_tadapt_gallappatti(f.h(i), u, f.ws(i), us), p) : p;
      }
      break;
    case SedAdaptSusp::kXbeach:
      // The time scale 0.05 h / ws is kept at 0.2 or more before the velocity turns it into a
      // length: h = 2 and ws = 0.02 give 5.
      for (int i = 1; i <= ncells; ++i)
        vlsus(i) = std::max(f.uv(i) * std::max(0.05f * f.h(i) / f.ws(i), 0.2f), p);
      break;
    default:  // constant length: the length of the set-up stays
      break;
  }
}

// alphat = W U h / (w L) with the length of each cell.
template <class Len>
void alpha_from_length(int ncells, const SedAdaptFields& f, View1<real> alphat, Len len) {
  for (int i = 1; i <= ncells; ++i)
    alphat(i) = static_cast<real>(f.iwet(i)) * f.uv(i) * f.h(i) / (f.ws(i) * len(i));
}

}  // namespace

// For ws far below ustar the exponential tends to 1 and so does the result; for ws far above it,
// the result tends to 1/a. The clamp then applies.
real sed_alpha_armanini(real sqrtg, real h, real d90, real ws, real ustar) {
  const real c = 18.0f * std::log10(4.0f * h / d90);
  const real a = 33.0f / std::exp(1.0f + 0.4f * c / sqrtg);
  return clamp_alpha(1.0f / (a + (1.0f - a) * std::exp(-1.5f * std::pow(a, -0.1667f) * ws / ustar)));
}

// Grows with ws / ustar and equals 3.25 where ws = 0.4 ustar, since the logarithm is zero there.
real sed_alpha_lin(real ws, real ustar) { return clamp_alpha(3.25f + 0.55f * std::log(ws / (0.4f * ustar))); }

// Needs u and ustar above zero, because both are divisors and b goes into a logarithm;
// susp_lengths checks this before calling. The exponent x is a cubic in c, nested to avoid
// separate powers.
real sed_tadapt_gallappatti(real h, real u, real ws, real ustar) {
  const real b = ustar / u;
  const real c = ws / ustar;
  const real x =
      ((326.832f * std::pow(b, 2.2047f) - 0.2f + (1.547f - 20.12f * b) * c) * c + 0.1385f * std::log(b) - 6.4061f) * c +
      0.5467f * b + 2.1963f;
  return std::max(h / ustar * std::exp(x), 0.2f);
}

// The result stays below 1/0.6, about 1.67, and is 1 where r = p and 1.6 q = s. The arguments p, r
// and s must be positive.
real sed_adapt_aux1(real p, real q, real r, real s) {
  return 1.0f / (0.6f + 0.4f * std::sqrt(1.6f * q * std::pow(r / p, -0.28f) / s));
}

real sed_adapt_aux2(real p, real q, real r) {
  // The pieces of b join without a jump: 1.1 at p = 0.04, 0.95 at 0.045 and 0.45 at 0.095, so
  // changing one limit or slope means changing its neighbour.
  real b = 0.45f;
  if (p <= 0.04f) b = 1.1f;
  else if (p <= 0.045f) b = 2.3f - 30.0f * p;
  else if (p <= 0.095f) b = 1.4f - 10.0f * p;
  const real c = r / (b * q);
  // The limits nearly meet the logarithm: it gives about 1.30 at c = 3.7 and 0.404 at c = 0.075.
  if (c >= 3.7f) return 1.3f;
  if (c < 0.075f) return 0.4f;
  return 1.0f + 0.53f * std::log10(c);
}

void sed_adapt_fall(int ncells, bool single, SedFallForm fallform, real ws1, real nu, real dstar_fac,
                    View1<const real> d50, int nsed, View2<const real> frac, View1<const real> corey, View1<real> ws) {
  if (single) {
    for (int i = 1; i <= ncells; ++i) ws(i) = ws1;
  } else if (fallform == SedFallForm::kSoulsby) {
    for (int i = 1; i <= ncells; ++i) ws(i) = sed_fall_soulsby(nu, d50(i), dstar_fac * d50(i), 0.0f);
  } else {
    for (int i = 1; i <= ncells; ++i) {
      real sp = 0.0f;
      // Shape factor of the mixture, weighted by the class fractions: fractions 0.25 and 0.75 with
      // factors 0.7 and 0.6 give 0.625. It is a true mean only if the fractions of the cell sum to
      // 1.
      for (int k = 1; k <= nsed; ++k) sp += frac(i, k) * corey(k);
      ws(i) = sed_fall_wuwang(nu, sp, d50(i), dstar_fac * d50(i));
    }
  }
}

void sed_adapt_total(int ncells, const SedAdaptSettings& s, const SedAdaptFields& f, View1<real> alphat,
                     View1<real> vltot, View1<real> vlbed, View1<real> vlsus) {
  switch (s.tot) {
    case SedAdaptTotal::kConstantLength:
      alpha_from_length(ncells, f, alphat, [&](int) { return s.alen_tot; });
      break;
    case SedAdaptTotal::kConstantTime:
      // With L = U T the velocity cancels, so this form skips the length and stays nonzero in
      // still water, where alpha_from_length would give zero.
      for (int i = 1; i <= ncells; ++i) alphat(i) = static_cast<real>(f.iwet(i)) * f.h(i) / (f.ws(i) * s.atime_tot);
      break;
    // Here vltot is an input that must be filled beforehand; the combined methods below overwrite
    // it.
    case SedAdaptTotal::kSpatialLength:
      alpha_from_length(ncells, f, alphat, [&](int i) { return vltot(i); });
      break;
    case SedAdaptTotal::kConstantErosDepoLength:
      alpha_from_length(ncells, f, alphat, [&](int i) { return eros_depo(f.dzb(i), s.alen_tot_ero, s.alen_tot_dep); });
      break;
    case SedAdaptTotal::kMaxBedSuspLength:
    case SedAdaptTotal::kWghtAvgBedSuspLength:
      // Both lengths must be current before they are merged. For methods with a fixed length these
      // calls leave the arrays as the set-up filled them.
      bed_lengths(ncells, s, f, vlbed);
      susp_lengths(ncells, s, f, vlsus);
      if (s.tot == SedAdaptTotal::kMaxBedSuspLength)
        for (int i = 1; i <= ncells; ++i) vltot(i) = std::max(vlbed(i), vlsus(i));
      else
        for (int i = 1; i <= ncells; ++i) vltot(i) = (1.0f - f.fsus(i)) * vlbed(i) + f.fsus(i) * vlsus(i);
      alpha_from_length(ncells, f, alphat, [&](int i) { return vltot(i); });
      break;
    default:
      break;
  }
}

}  // namespace tav
