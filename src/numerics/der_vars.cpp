#include "numerics/der_vars.hpp"

namespace tav {

DerVars der;

std::string_view der_scheme_name(int code) {
  return code >= 0 && code < static_cast<int>(der_scheme_names.size()) ? der_scheme_names[code] : "";
}

std::string_view der_limiter_name(int code) {
  return code >= 0 && code < static_cast<int>(der_limiter_names.size()) ? der_limiter_names[code] : "";
}

}  // namespace tav
