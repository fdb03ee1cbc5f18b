// Astronomical arguments, node factors and equilibrium arguments of the 37 constituents, after
// Schureman (1958), Manual of harmonic analysis and prediction of tides, U.S. Coast and Geodetic
// Survey Special Publication 98. Evaluated in double precision.
#include <cmath>
#include <numbers>

#include "tide/tide_const.hpp"

namespace tav {

namespace {

// Turns a calendar instant into two numbers per constituent: a node factor and an equilibrium
// argument. tide_astro_args extrapolates the mean longitudes linearly from the start of 1900 and
// derives the lunar orbit angles from them, each step using the angles set before it.
// tide_astro_values combines those angles into three parallel tables and sums and reduces the
// arguments. tide_year_values runs both for the start of a year. Angles are in degrees throughout.
constexpr double kDeg = std::numbers::pi / 180.0;

double sind(double x) { return std::sin(x * kDeg); }
double cosd(double x) { return std::cos(x * kDeg); }
double tand(double x) { return std::tan(x * kDeg); }
double atand(double x) { return std::atan(x) / kDeg; }

// Signed count of 29 Februaries between 1 January 1900 and 1 January of `year` (1801..2099).
int leap_days_since_1900(int year) {
  // The 29 February of a leap year counts only from the next 1 January: 1904 gives 0, 1905 gives
  // 1.
  if (year >= 1901) return (year - 1901) / 4;
  // floor((year - 1) / 4) for positive year - 1.
  return (year - 1) / 4 - 474;
}

}  // namespace

double tide_angle_reduce(double x) {
  // trunc keeps the sign, so a negative angle leaves a negative remainder that needs one more
  // turn: -750 gives -30, then 330.
  double r = x - 360.0 * std::trunc(x / 360.0);
  if (r < 0.0) r += 360.0;
  return r;
}

TideAstro tide_astro_args(int year, int yday, double hour) {
  const double a = year - 1900;
  // The yearly rates below cover 365 days, so leap days must enter through the day count. The
  // count is 0 on 1 January 1900, as yday starts at 1.
  const double d = yday - 1 + leap_days_since_1900(year);
  const double H = hour;
  TideAstro g;
  // Mean longitudes at the given instant [deg].
  g.N = tide_angle_reduce(259.15607 - 0.002206414 * H - 19.328186 * a - 0.052953932 * d);
  g.p = tide_angle_reduce(334.38373 + 0.004641834 * H + 40.662464 * a + 0.11140402 * d);
  g.h = tide_angle_reduce(280.1895 + 0.04106864 * H - 0.23872499 * a + 0.9856473 * d);
  g.p1 = tide_angle_reduce(281.22086 + 0.000001961 * H + 0.01717836 * a + 0.000047064 * d);
  g.s = tide_angle_reduce(277.02563 + 0.54901654 * H + 129.38483 * a + 13.176396 * d);
  g.T = tide_angle_reduce(15.0 * H + 180.0);
  // Lunar orbit angles.
  g.I = tide_angle_reduce(std::acos(0.9136949 - 0.0356926 * cosd(g.N)) / kDeg);
  g.nu = std::asin(0.0897056 * sind(g.N) / sind(g.I)) / kDeg;
  // atand drops the quadrant, so for N above 180 xi comes out near 360 instead of slightly below
  // 0. The extra turn vanishes later because xi enters the arguments only with whole-number
  // factors.
  g.xi = g.N - g.nu - 2.0 * atand(0.64412 * tand(g.N / 2.0));
  g.nup = atand(sind(2.0 * g.I) * sind(g.nu) / (sind(2.0 * g.I) * cosd(g.nu) + 0.334766));
  g.nupp = 0.5 * atand(sind(g.I) * sind(g.I) * sind(2.0 * g.nu) /
                       (sind(g.I) * sind(g.I) * cosd(2.0 * g.nu) + 0.0726184));
  g.P = tide_angle_reduce(g.p - g.xi);
  // M1 angle, in the quadrant of its numerator and denominator.
  const double qn = (5.0 * cosd(g.I) - 1.0) * sind(g.P);
  const double qd = (7.0 * cosd(g.I) + 1.0) * cosd(g.P);
  g.Q = (qn == 0.0 && qd == 0.0) ? 0.0 : tide_angle_reduce(std::atan2(qn, qd) / kDeg);
  // L2 angle.
  const double cot_half = 1.0 / tand(g.I / 2.0);
  g.R = atand(sind(2.0 * g.P) / (cot_half * cot_half / 6.0 - cosd(2.0 * g.P)));
  return g;
}

// The mean longitudes come from a, the orbit angles behind f and u from b, so the two may belong
// to different instants. The caller supplies the factor shared by M1 and L2, which is not computed
// here.
void tide_astro_values(const TideAstro& a, const TideAstro& b, double f_m1_l2, Array1<double>& f,
                       Array1<double>& vu) {
  f.resize(kTideNcon);
  vu.resize(kTideNcon);
  const double T = a.T, s = a.s, h = a.h, p = a.p, p1 = a.p1;
  const double xi = b.xi, nu = b.nu, nup = b.nup, nupp = b.nupp, I = b.I;
  const double sI = sind(I), c2 = cosd(I / 2.0), s2 = sind(I / 2.0);

  // Node factors.
  const double fM2 = std::pow(c2, 4) / 0.91544;
  const double fO1 = sI * c2 * c2 / 0.37988;
  const double fK1 = std::sqrt(0.8965 * sind(2 * I) * sind(2 * I) + 0.6001 * sind(2 * I) * cosd(nu) + 0.1006);
  const double fJ1 = sind(2 * I) / 0.7214;
  const double fOO1 = sI * s2 * s2 / 0.0164;
  const double fMM = (0.6666667 - sI * sI) / 0.5021;
  const double fMF = sI * sI / 0.1578;
  const double fM3 = std::pow(c2, 6) / 0.8758;
  const double fK2 = std::sqrt(19.0444 * std::pow(sI, 4) + 2.7702 * sI * sI * cosd(2 * nu) + 0.0981) + 0.001;

  // Overtides and compound tides reuse these as multiples or sums, and their factors as matching
  // products.
  const double v_m2 = 2 * T - 2 * s + 2 * h, u_m2 = 2 * xi - 2 * nu;
  // V0 and u of each constituent, in table order.
  const double v[kTideNcon] = {
      v_m2, 2 * T, 2 * T - 3 * s + 2 * h + p, T + h - 90, 2 * v_m2,
      T - 2 * s + h + 90, 3 * v_m2, 3 * T - 2 * s + 3 * h - 90, 4 * T, 4 * T - 5 * s + 4 * h + p,
      2 * T - 3 * s + 4 * h - p, 6 * T, 2 * T - 4 * s + 4 * h, 2 * T - 4 * s + 2 * h + 2 * p, T + 2 * s + h - 90,
      2 * T - s + p + 180, T, T - s + h - 90, T + s + h - p - 90, s - p,
      2 * h, h, 2 * s - 2 * h, 2 * s, T - 3 * s + 3 * h - p + 90,
      T - 3 * s + h + p + 90, 2 * T - h + p1, 2 * T + h - p1 + 180, T - 4 * s + h + 2 * p + 90, T - h + 90,
      2 * T + 2 * s - 2 * h, 3 * T - 3 * s + 3 * h, 2 * T - s + 2 * h - p + 180, 3 * T - 4 * s + 3 * h + 90,
      2 * T + 2 * h, 4 * v_m2, 4 * T - 2 * s + 2 * h};
  // Position alone ties v, u and ff together, so a constituent must move in all three at once. A
  // list that is too short still compiles and leaves zeros at its end.
  const double u[kTideNcon] = {
      u_m2, 0, u_m2, -nup, 2 * u_m2,
      2 * xi - nu, 3 * u_m2, u_m2 - nup, 0, 4 * xi - 4 * nu,
      u_m2, 0, u_m2, u_m2, -2 * xi - nu,
      u_m2, 0, xi - nu + b.Q, -nu, 0,
      0, 0, 0, -2 * xi, 2 * xi - nu,
      2 * xi - nu, 0, 0, 2 * xi - nu, 0,
      -2 * xi + 2 * nu, 3 * xi - 3 * nu, u_m2 - b.R, 4 * xi - 4 * nu + nup,
      -2 * nupp, 4 * u_m2, u_m2};
  const double ff[kTideNcon] = {
      fM2, 1, fM2, fK1, fM2 * fM2,
      fO1, fM2 * fM2 * fM2, fM2 * fK1, 1, fM2 * fM2,
      fM2, 1, fM2, fM2, fOO1,
      fM2, 1, f_m1_l2, fJ1, fMM,
      1, 1, fM2, fMF, fO1,
      fO1, 1, 1, fO1, 1,
      fM2, fM3, f_m1_l2, fM2 * fM2 * fK1,
      fK2, std::pow(fM2, 4), fM2};
  for (int k = 1; k <= kTideNcon; ++k) {
    f(k) = ff[k - 1];
    // For M2 at the start of 1900, v is 366.33 and u is 722.11; their sum 1088.44 reduces to 8.44.
    vu(k) = tide_angle_reduce(v[k - 1] + u[k - 1]);
  }
}

void tide_year_values(int year, Array1<double>& f, Array1<double>& vu) {
  // Day 1, hour 0 serves both roles, and M1 and L2 get factor 1.
  const TideAstro g = tide_astro_args(year, 1, 0.0);
  tide_astro_values(g, g, 1.0, f, vu);
}

const std::array<int, 6> kTideCheckIndex = {1, 3, 4, 6, 35, 24};  // M2, N2, K1, O1, K2, MF

// Each row holds the year, six node factors, then six arguments, in the order of kTideCheckIndex.
// M2 and N2 share one factor, so the first two columns agree.
const std::array<TideCheckRow, 5> kTideCheckRows = {{
    {1850, {1.031f, 1.031f, 0.907f, 0.849f, 0.788f, 0.698f}, {300.070f, 270.326f, 4.660f, 298.422f, 190.159f, 243.226f}},
    {1900, {1.007f, 1.007f, 0.993f, 0.988f, 0.962f, 0.969f}, {8.440f, 65.798f, 19.087f, 345.227f, 218.108f, 217.986f}},
    {2000, {1.022f, 1.022f, 0.944f, 0.908f, 0.855f, 0.807f}, {134.705f, 6.267f, 2.060f, 136.610f, 184.777f, 41.486f}},
    {2020, {1.005f, 1.005f, 0.998f, 0.997f, 0.975f, 0.987f}, {227.483f, 59.273f, 1.224f, 230.355f, 182.449f, 306.772f}},
    {2050, {1.020f, 1.020f, 0.950f, 0.918f, 0.867f, 0.825f}, {178.968f, 124.568f, 18.982f, 155.952f, 217.369f, 47.065f}},
}};

}  // namespace tav
