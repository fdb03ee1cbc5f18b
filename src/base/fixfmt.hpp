// Fixed-format text fields that behave like the classic edit descriptors: Iw, Fw.d, Ew.d, ESw.d
// and Aw. A number that does not fit its field is written as a field of asterisks.
#pragma once
#include <string>
#include <string_view>

namespace tav {

std::string fmt_i(long long v, int w);                    // Iw, right-justified
std::string fmt_i0(long long v, int w, int m);            // Iw.m: at least m digits, leading zeros
std::string fmt_f(double v, int w, int d);                // Fw.d
std::string fmt_f_fit(double v, int w, int d);            // Fw.d, widened to the value, never asterisks
std::string fmt_e(double v, int w, int d, int e = 2);     // Ew.d(Ee): 0.ddddE+xx
std::string fmt_es(double v, int w, int d, int e = 2);    // ESw.d(Ee): d.dddE+xx
std::string fmt_a(std::string_view s, int w);             // Aw: leftmost w characters or right-justified
std::string fmt_x(int n);                                 // nX: n blanks

// Trailing-blank handling of fixed-length texts.
std::string rtrim(std::string_view s);
std::string ltrim(std::string_view s);
std::string trim(std::string_view s);
// A fixed-length text of n characters: cut to n, or padded with blanks.
std::string pad(std::string_view s, std::size_t n);

}  // namespace tav
