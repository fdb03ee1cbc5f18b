#include "grid/grid_vars.hpp"

namespace tav {

GridVars grid;

namespace {
template <std::size_t N>
std::string_view lookup(const std::array<std::string_view, N>& table, int code, int first) {
  int i = code - first;
  if (i < 0 || i >= static_cast<int>(N)) return {};
  return table[static_cast<std::size_t>(i)];
}
}  // namespace

std::string_view proj_datum_name(int code) { return lookup(proj_datum_names, code, 0); }
std::string_view proj_name(int code) { return lookup(proj_names, code, 0); }
std::string_view proj_unit_name(int code) { return lookup(proj_unit_names, code, 0); }
std::string_view proj_vdatum_name(int code) { return lookup(proj_vdatum_names, code, 0); }
std::string_view proj_vunit_name(int code) { return lookup(proj_vunit_names, code, 1); }

}  // namespace tav
