/*
 * Checks fixed-width number and text formatting against exact strings, padding included: the table
 * pairs results, computed as it is built, with expected text, and one loop compares them.
 */
#include <gtest/gtest.h>

#include "base/fixfmt.hpp"

using namespace tav;

struct FmtCase {
  std::string got, want;
};

TEST(FixedFormat, EditDescriptors) {
  // At width 5, 123.456 overflows to asterisks, while the _fit form widens to 123.46; 0.5 at width
  // 3 fits by dropping its leading zero, and overlong text is cut.
  const FmtCase cases[] = {
      {fmt_f(4.1, 5, 2), " 4.10"},
      {fmt_f(0.5, 4, 2), "0.50"},
      {fmt_f(0.5, 3, 2), ".50"},
      {fmt_f(-0.001, 5, 2), "-0.00"},
      {fmt_f(123.456, 5, 2), "*****"},
      {fmt_f_fit(123.456, 5, 2), "123.46"},
      {fmt_f_fit(-123.456, 5, 2), "-123.46"},
      {fmt_f_fit(4.1, 5, 2), " 4.10"},
      {fmt_f(2.675, 8, 1), "     2.7"},
      {fmt_i(51, 2), "51"},
      {fmt_i(123, 2), "**"},
      {fmt_i(-7, 4), "  -7"},
      {fmt_i0(5, 2, 2), "05"},
      {fmt_e(1234.56, 12, 4), "  0.1235E+04"},
      {fmt_e(-0.000123456, 11, 4), "-0.1235E-03"},
      {fmt_e(1.0e120, 10, 3), " 0.100+121"},
      {fmt_es(1234.56, 11, 3), "  1.235E+03"},
      {fmt_es(0.0, 10, 3), " 0.000E+00"},
      {fmt_a("abc", 5), "  abc"},
      {fmt_a("abcdef", 3), "abc"},
      {pad("ab", 4), "ab  "},
      {rtrim("  ab  "), "  ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}
