// The roller datasets of a coupled run: one step per wave run appended to the "Dataset" group of
// the wave model data file, on the wave grid beside the wave model's own datasets.
#include <cmath>
#include <vector>

#include "coupling/roller_solve.hpp"
#include "coupling/roller_vars.hpp"
#include "wave/wave_out.hpp"

namespace tav {

void roller_out_xmdf(View2<const real> diss, const RollerSolveEnv& env) {
  const int ni = diss.size(1), nj = diss.size(2), n = ni * nj;
  const Array2<real>& en = roller.state.en;
  const Array2<real>& fx = roller.work.fx;
  const Array2<real>& fy = roller.work.fy;
  // Roller energy (half of R), stress magnitude, total dissipation and the stress vector, I fastest.
  std::vector<float> energy(n), mag(n), total(n), stress(2 * n);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int k = i - 1 + (j - 1) * ni;
      energy[k] = 0.5f * en(i, j);
      mag[k] = std::sqrt(fx(i, j) * fx(i, j) + fy(i, j) * fy(i, j));
      total[k] = diss(i, j);
      stress[2 * k] = fx(i, j);
      stress[2 * k + 1] = fy(i, j);
    }
  if (!env.xmdf) return;

  DataFile f;
  xid group = -1;
  if (!wave_out_open_group(env.file, WaveOutFail::stop, f, group)) return;
  // Made datasets carry the run's reference time; the vector's components sit at I and J.
  WaveOutRule rule;
  rule.fail = WaveOutFail::stop;
  rule.vector_loc_i = 3;
  rule.vector_loc_j = 4;
  rule.reftime_at_create = true;
  rule.reftime = env.reftime;
  wave_out_append(group, env.file, rule, "Roller_Energy", false, env.time, n, energy);
  wave_out_append(group, env.file, rule, "Roller_Stress_Mag", false, env.time, n, mag);
  wave_out_append(group, env.file, rule, "Dissipation", false, env.time, n, total);
  wave_out_append(group, env.file, rule, "Roller_Stress", true, env.time, n, stress);
  wave_out_close_group(f, group);
}

}  // namespace tav
