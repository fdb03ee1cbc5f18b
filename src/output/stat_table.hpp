// The statistics results as one table: for every dataset of the statistics file its group, name,
// units, accumulator arrays, start value and whether it exists only on structured grids; the
// set-up allocates from it, the period end writes and clears by it, the hot start reads by it.
#pragma once
#include <span>
#include <string_view>

#include "output/stat.hpp"

namespace tav {

struct StatRow {
  int group;                       // kStatFlow ... kStatWave
  std::string_view name, units;    // dataset name and units
  Array1<real> StatFields::*x;     // the values, or the x component of a vector
  Array1<real> StatFields::*y;     // the y component of a vector dataset; null for a scalar
  real start;                      // value at the start of every period
  bool keep;                       // kept through a write (times of extremes, fixed fields)
  bool structured;                 // written only on grids without polygonal cells
  bool restore;                    // read back on a hot start
};

// Every row, each group's rows in the order its datasets are written.
std::span<const StatRow> stat_rows();

// Card that names group g, for messages.
std::string_view stat_card_name(int g);

// End of a period of group g: sums to averages, the message, one time step of every dataset of
// the group at the model time, then the accumulators back to their start values.
void stat_write_group(int g);

}  // namespace tav
