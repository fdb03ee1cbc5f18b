#include "input/adcirc_records.hpp"

#include <cmath>
#include <string>

#include "common/diag.hpp"
#include "input/text_read.hpp"

namespace tav {

namespace {

constexpr real kLargeVelocity = 5.0f;  // a parent velocity beyond this is suspicious [m/s]

// The record's time line: the time first, whatever follows on the line ignored.
void read_time_line(CardFile& file, real& time, const char* kind) {
  ListReader r(file);
  if (!text_read_item(r, time)) {
    diag_print_error("Could not read time stamp information in", kind, "  timesec= " + text_real(time),
                     "  ierr= " + text_int(r.status()), "  File: " + file.name(), text_read_failure(file, r));
  }
}

}  // namespace

void read_fort63_step(CardFile& file, int n, real& time, View1<real> wse, int& status) {
  read_time_line(file, time, "  ADCIRC fort.63 file");
  ListReader r(file);
  for (int k = 1; k <= n; ++k) {
    int node = 0;
    if (!text_read_item(r, node) || !text_read_item(r, wse(k))) {
      diag_print_error("Could not read water level data in", "  ADCIRC fort.63 file", "  File: " + file.name(),
                       text_read_failure(file, r), "  Node " + text_int(k) + " of " + text_int(n));
    }
  }
  status = 0;
}

void read_fort64_step(CardFile& file, int n, real& time, View1<real> un, View1<real> vn, int& status) {
  read_time_line(file, time, "  ADCIRC fort.64 file");
  for (int k = 1; k <= n; ++k) {
    ListReader r(file);
    int node = 0;
    if (!text_read_item(r, node) || !text_read_item(r, un(k)) || !text_read_item(r, vn(k))) {
      diag_print_error("Could not read velocity data in", "  ADCIRC fort.64 file", "  k= " + text_int(k),
                       "  ierr= " + text_int(r.status()), "  File: " + file.name(), text_read_failure(file, r));
    }
    if (std::fabs(un(k)) > kLargeVelocity || std::fabs(vn(k)) > kLargeVelocity) {
      diag_print_warning("Large velocities found in ", "  ADCIRC fort.64 file", "  k= " + text_int(k),
                         "  un(k)= " + text_real(un(k)), "  vn(k)= " + text_real(vn(k)));
    }
  }
  status = 0;
}

}  // namespace tav
