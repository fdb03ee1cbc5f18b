#include "base/fixfmt.hpp"

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

namespace tav {

namespace {
std::string stars(int w) { return std::string(static_cast<std::size_t>(std::max(w, 0)), '*'); }

std::string right(std::string s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Mantissa digits and decimal exponent of |v| such that |v| = 0.d1d2..dn x 10^exp, rounded to n digits.
void decimal_digits(double v, int n, std::string& digits, int& exp) {
  if (v == 0.0) {
    digits.assign(static_cast<std::size_t>(n), '0');
    exp = 0;
    return;
  }
  // %.*e gives d.ddd e+xx with n significant digits, correctly rounded.
  std::string s = fmt::format("{:.{}e}", std::fabs(v), std::max(n - 1, 0));
  auto epos = s.find('e');
  std::string mant = s.substr(0, epos);
  int e10 = std::atoi(s.c_str() + epos + 1);
  digits.clear();
  for (char c : mant)
    if (c != '.') digits += c;
  digits.resize(static_cast<std::size_t>(n), '0');
  exp = e10 + 1;
}

std::string exponent_field(int exp, int e) {
  int a = std::abs(exp);
  char sign = exp < 0 ? '-' : '+';
  std::string num = fmt::format("{:0{}d}", a, e);
  if (static_cast<int>(num.size()) <= e) return fmt::format("E{}{}", sign, num);
  // Default exponent width with a three-digit exponent drops the letter, as classic output does.
  if (e == 2 && a <= 999) return fmt::format("{}{:03d}", sign, a);
  return {};
}
}  // namespace

std::string fmt_i(long long v, int w) { return right(fmt::format("{}", v), w); }

std::string fmt_i0(long long v, int w, int m) {
  std::string s = fmt::format("{:0{}d}", std::llabs(v), m);
  if (v < 0) s = "-" + s;
  return right(s, w);
}

std::string fmt_f(double v, int w, int d) {
  if (!std::isfinite(v)) return right(std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity"), w);
  std::string s = fmt::format("{:.{}f}", std::fabs(v), d);
  // A negative value that rounds to zero keeps its minus sign, as classic output does.
  bool neg = std::signbit(v);
  // The optional leading zero of a value below one goes first when the field is tight.
  if (static_cast<int>(s.size()) + (neg ? 1 : 0) > w && s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (neg) s = "-" + s;
  return right(s, w);
}

// A report value (a speed, a count) that outgrows its field is worth more in full than as a field
// of asterisks: the field widens to the digits the value needs.
std::string fmt_f_fit(double v, int w, int d) {
  const std::string s = fmt_f(v, w, d);
  if (!std::isfinite(v) || s.find('*') == std::string::npos) return s;
  return fmt_f(v, static_cast<int>(fmt::format("{:.{}f}", v, d).size()), d);
}

static std::string fmt_exp(double v, int w, int d, int e, bool scientific) {
  if (!std::isfinite(v)) return right(std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity"), w);
  bool neg = std::signbit(v);
  std::string digits;
  int exp = 0;
  int ndig = scientific ? d + 1 : d;
  decimal_digits(v, std::max(ndig, 1), digits, exp);
  std::string mant;
  if (scientific) {
    mant = digits.substr(0, 1) + "." + digits.substr(1);
    if (v != 0.0) exp -= 1;
  } else {
    mant = "0." + digits.substr(0, static_cast<std::size_t>(d));
  }
  std::string ex = exponent_field(exp, e);
  if (ex.empty()) return stars(w);
  std::string s = mant + ex;
  if (neg) s = "-" + s;
  // The optional leading zero of E output goes first when the field is tight.
  if (!scientific && static_cast<int>(s.size()) > w) {
    auto z = s.find("0.");
    if (z != std::string::npos) s.erase(z, 1);
  }
  return right(s, w);
}

std::string fmt_e(double v, int w, int d, int e) { return fmt_exp(v, w, d, e, false); }
std::string fmt_es(double v, int w, int d, int e) { return fmt_exp(v, w, d, e, true); }

std::string fmt_a(std::string_view s, int w) {
  if (static_cast<int>(s.size()) >= w) return std::string(s.substr(0, static_cast<std::size_t>(w)));
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + std::string(s);
}

std::string fmt_x(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

std::string rtrim(std::string_view s) {
  auto n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(0, n + 1));
}
std::string ltrim(std::string_view s) {
  auto n = s.find_first_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(n));
}
std::string trim(std::string_view s) { return ltrim(rtrim(s)); }
std::string pad(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(n, s.size())));
  r.resize(n, ' ');
  return r;
}

}  // namespace tav
