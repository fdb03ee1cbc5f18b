// The row reader of the wave grid's field files (declared in wave/wave_inputs.hpp).
#pragma once
#include <optional>

#include "common/listread.hpp"

namespace tav {

template <class Put>
int wave_read_rows(CardFile& f, int ni, int nj, int per, bool row_lines, Put put, int* bad_row) {
  real v[2] = {0, 0};
  std::optional<ListReader> all, row;
  if (!row_lines) all.emplace(f);
  for (int j = nj; j >= 1; --j) {
    if (row_lines) row.emplace(f);  // each row starts on a new line
    ListReader& r = row_lines ? *row : *all;
    for (int i = 1; i <= ni; ++i) {
      for (int k = 0; k < per; ++k) r(v[k]);
      if (!r.ok()) {
        if (bad_row) *bad_row = j;
        return r.status();
      }
      put(i, j, v);
    }
  }
  return kReadOk;
}

}  // namespace tav
