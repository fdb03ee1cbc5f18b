// The statistics table: every module's statistics families (common/out_fields_stat.hpp) in one
// module table, with the place of each family's accumulators in the statistics state; the
// set-up allocates from it, the sampling and the period end walk it, the hot start reads by it.
#pragma once
#include <string_view>
#include <vector>

#include "output/stat.hpp"

namespace tav {

struct StatTable {
  std::vector<OutStat> families;  // every module's families, each group's in the order written
  std::vector<int> first;         // index of each family's first dataset among all datasets
  int nsets = 0;                  // datasets of all families
};
const StatTable& stat_table();

// The accumulators of family f (an index into the table) for group g's current period.
OutStatAcc stat_acc(std::size_t f);

// Card that names group g, for messages.
std::string_view stat_card_name(int g);

// End of a period of group g: sums to results, the message, one time step of every dataset of
// the group at the model time, then the accumulators back to their start values.
void stat_write_group(int g);

}  // namespace tav
