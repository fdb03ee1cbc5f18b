// A module table: the row functions of the modules that take part in a registry (hot-start
// fields, output datasets), each giving its own module's rows, in the order the table lists them.
#pragma once
#include <cstddef>
#include <vector>

namespace tav {

// Every module's rows, one module after the other.
template <class Row, std::size_t N>
std::vector<Row> module_rows(std::vector<Row> (*const (&modules)[N])()) {
  std::vector<Row> rows;
  for (auto fields : modules) {
    std::vector<Row> r = fields();
    rows.insert(rows.end(), r.begin(), r.end());
  }
  return rows;
}

}  // namespace tav
