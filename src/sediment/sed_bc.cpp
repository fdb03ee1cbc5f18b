/*
 * Fills the ghost cells behind boundary faces with sediment capacities, concentrations, bed level
 * and bed change, so that cells inside can read a neighbour there as anywhere else. Negative face
 * flux marks inflow. For a series, the faces are found and the times checked beforehand; each call
 * then interpolates the series, forms a rate per class and spreads it over the wet inflow faces.
 * The caller keeps the series index between calls.
 */
#include "sediment/sed_bc.hpp"

#include <algorithm>

#include "common/diag.hpp"
#include "grid/grid_connect.hpp"

namespace tav {

void sed_bnd_inflow_strings(const Array1<BndCellStringRec>& strings, int nstr, SedInflowRule rule, real factor,
                            real rate, real rhosed, int nsed, const SedBndFlow& f, View2<real> ctstarp) {
  if (rule != SedInflowRule::kCapacity && rule != SedInflowRule::kRate) return;
  for (int s = 1; s <= nstr; ++s) {
    const BndCellStringRec& r = strings(s);
    for (int j = 1; j <= r.ncells; ++j) {
      const int c = r.cells(j), fc = r.faces(j);
      // Written as a negation so that zero flux and NaN are skipped along with outflow.
      if (!(f.flux(fc, c) < 0.0f)) continue;
      const int g = f.cell2cell(fc, c);
      if (rule == SedInflowRule::kCapacity) {
        for (int k = 1; k <= nsed; ++k) ctstarp(g, k) = ctstarp(c, k) * factor;
      } else {
        // Without speed or depth at the face no sediment comes in.
        const real q = f.uv(c) * f.h(c);
        const real cin = q > 0.0f ? rate / q / rhosed : 0.0f;
        for (int k = 1; k <= nsed; ++k) ctstarp(g, k) = cin;
      }
    }
  }
}

// Outside the series an end value holds. Inside, the search resumes from the caller's index, so a
// run with advancing time does not rescan the series. With times 0, 2, 6 and t = 3 it stops at i =
// 2 with w = (3 - 2) / (6 - 2) = 0.25.
SedSeriesPos sed_series_pos(View1<const real> times, int n, real t, int& itime) {
  if (t <= times(1)) return {1, 0.0f};
  if (t >= times(n)) {
    itime = n - 1;
    return {n - 1, 1.0f};
  }
  int i = std::clamp(itime, 1, n - 1);
  while (i < n - 1 && times(i + 1) <= t + 1.0e-20f) ++i;
  itime = i;
  const real w = (t - times(i)) / (times(i + 1) - times(i));
  // If t lies before the interval held in itime, the weight clamps to 0 and that interval's first
  // value is used.
  return {i, std::clamp(w, 0.0f, 1.0f)};
}

// Strictly increasing times keep the interval length that sed_series_pos divides by above zero;
// the negated test also catches NaN.
void sed_series_check(const std::string& file, const std::string& group, View1<const real> times, int n) {
  if (n < 2)
    diag_print_error("A sediment inflow series needs at least two times.", "  File: " + file,
                     "  Group: " + group, "  Times: " + free_int(n));
  for (int i = 2; i <= n; ++i)
    if (!(times(i) > times(i - 1)))
      diag_print_error("The times of a sediment inflow series must increase.", "  File: " + file,
                       "  Group: " + group, "  Time " + free_int(i) + ": " + free_real(times(i)) + " after " +
                           free_real(times(i - 1)));
}

void sed_bnd_faces_find(int ncell, View1<const int> cells, int ncells, View1<const int> ncface,
                        View2<const int> cell2cell, View1<int> faces) {
  for (int j = 1; j <= ncell; ++j) {
    const int c = cells(j);
    faces(j) = 0;
    const int nf = ncface(c);
    for (int k = 1; k <= nf; ++k) {
      // Indices above ncells are ghosts. The first such face wins, so a corner cell with two ghost
      // faces is served through the lower-numbered one only.
      if (cell2cell(k, c) > ncells) {
        faces(j) = k;
        break;
      }
    }
  }
}

SedBndTotals sed_bnd_record(const SedBndSeries& r, int& itime, real t, real ramp, int nsed,
                            const SedBndFlow& f, View2<const real> pbk1, View2<real> pb1, View1<real> rate,
                            View2<real> ctkstar, View2<real> ctstarp) {
  SedBndTotals tot;
  if (r.ntimes < 2 || nsed < 1) return tot;  // a record without a series imposes nothing
  const SedSeriesPos pos = sed_series_pos(r.times, r.ntimes, t, itime);
  auto value = [&](int col) { return (1.0f - pos.w) * r.values(pos.i, col) + pos.w * r.values(pos.i + 1, col); };
  const real scale = ramp;
  if (r.format == 1) {
    const real q = value(1);
    int counted = 0;
    for (int k = 1; k <= nsed; ++k) rate(k) = 0.0f;
    for (int j = 1; j <= r.ncell; ++j) {
      const int c = r.cells(j), fc = r.faces(j);
      if (fc < 1) continue;
      const int g = f.cell2cell(fc, c);
      // Dry and outflow cells count in the mean too, since only a missing face excludes a cell.
      ++counted;
      for (int k = 1; k <= nsed; ++k) {
        pb1(g, k) = pbk1(c, k);
        rate(k) += pbk1(c, k);
      }
    }
    // Mean fraction times total: fractions 0.2 and 0.6 in two cells with a total of 10 kg/s give
    // this class 10 * 0.8 / 2 = 4 kg/s.
    for (int k = 1; k <= nsed; ++k) rate(k) = counted > 0 ? scale * q * rate(k) / static_cast<real>(counted) : 0.0f;
    tot.specified = scale * q;
  } else {
    for (int k = 1; k <= nsed; ++k) {
      rate(k) = value(k) * scale;
      tot.specified += rate(k);
    }
  }
  for (int k = 1; k <= nsed; ++k) {
    real width = 0.0f;
    for (int j = 1; j <= r.ncell; ++j) {
      const int c = r.cells(j), fc = r.faces(j);
      if (fc >= 1 && f.iwet(c) != 0 && f.flux(fc, c) < 0.0f) width += f.ds(fc, c);
    }
    width = std::max(width, 1.0e-15f);
    for (int j = 1; j <= r.ncell; ++j) {
      const int c = r.cells(j), fc = r.faces(j);
      if (fc < 1 || f.iwet(c) == 0) continue;
      const int g = f.cell2cell(fc, c);
      if (f.flux(fc, c) < 0.0f) {
        // A rate of 6 kg/s over faces of 2 m and 4 m, with h = 2 and uv = 0.5, gives 6 / (6 * 2 *
        // 0.5) = 1 kg/m^3; the faces then carry 2 and 4 kg/s, which add up to the rate.
        const real q = width * f.h(c) * f.uv(c);
        const real conc = q > 0.0f ? rate(k) / q : 0.0f;
        const real p = pb1(c, k);
        // A class absent from the cell's mixing layer brings nothing in, which leaves the
        // calculated total below the specified one.
        ctkstar(g, k) = p > 0.0f ? conc : 0.0f;
        ctstarp(g, k) = p > 0.0f ? conc / p : 0.0f;
        tot.calculated += f.h(c) * f.uv(c) * f.ds(fc, c) * ctkstar(g, k);
      } else {
        ctkstar(g, k) = ctkstar(c, k);
        ctstarp(g, k) = ctstarp(c, k);
      }
    }
  }
  return tot;
}

std::string sed_bnd_line(bool specified, real rate) {
  return std::string(specified ? "Specified" : "Calculated") + " Total Inflow Sediment Transport Rate: " +
         free_real(rate) + " kg/sec";
}

void sed_bed_ghost(const Array1<BndCellStringRec>& strings, int nstr, View2<const int> cell2cell, View1<real> zb,
                   View1<real> dzb) {
  for (int s = 1; s <= nstr; ++s) {
    const BndCellStringRec& r = strings(s);
    for (int j = 1; j <= r.ncells; ++j) {
      const int c = r.cells(j);
      const int g = cell2cell(r.faces(j), c);
      zb(g) = zb(c);
      dzb(g) = dzb(c);
    }
  }
}

}  // namespace tav
