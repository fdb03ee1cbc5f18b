/*
 * Reads the header and then the time steps front to back, the position of the CardFile being the
 * only state kept between calls. The header call comes first, as it takes the title and counts
 * lines; each step call then uses up one record. With n below the node count in the file, the next
 * call would take a leftover node line for a time line.
 */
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

void read_fort6x_header(CardFile& file, const char* kind, long long& nrec, long long& nnodes) {
  std::string title;
  if (!file.read_line(title))
    diag_print_error("Parent solution file ends in its header: ", file.name(), kind, "  The file is empty");
  // The counts are read as reals so that a count written in exponent form or beyond the range of
  // an integer is reported with its value rather than as an unreadable item.
  double counts[2] = {-1.0, -1.0};
  ListReader r(file);
  const bool read = text_read_item(r, counts[0]) && text_read_item(r, counts[1]);
  if (!read)
    diag_print_error("Could not read the header of parent solution file: ", file.name(), kind,
                     "  Line 2 gives the number of records and the number of nodes", text_read_failure(file, r));
  r.finish();
  const char* what[2] = {"  Number of records: ", "  Number of nodes: "};
  // The negated test also refuses NaN, which fails every comparison. The limit 9.0e18 lies below
  // the largest long long, about 9.22e18, so the casts below cannot overflow; 1.0E+3 passes as
  // 1000, while 1.5 fails because its floor is 1.
  for (int c = 0; c < 2; ++c)
    if (!(counts[c] >= 0.0 && counts[c] <= 9.0e18 && counts[c] == std::floor(counts[c])))
      diag_print_error("Invalid header of parent solution file: ", file.name(), kind,
                       what[c] + text_real(static_cast<real>(counts[c])) + " (line 2)",
                       "  A count is a whole number of 0 or more");
  nrec = static_cast<long long>(counts[0]);
  nnodes = static_cast<long long>(counts[1]);
}

void read_fort63_step(CardFile& file, int n, real& time, View1<real> wse, int& status) {
  read_time_line(file, time, "  ADCIRC fort.63 file");
  // One reader serves all n pairs, so the pairs need not sit one to a line.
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
    // A new reader for each node begins on the next line, so items left after vn are not taken as
    // the next node number.
    ListReader r(file);
    int node = 0;
    if (!text_read_item(r, node) || !text_read_item(r, un(k)) || !text_read_item(r, vn(k))) {
      diag_print_error("Could not read velocity data in", "  ADCIRC fort.64 file", "  k= " + text_int(k),
                       "  ierr= " + text_int(r.status()), "  File: " + file.name(), text_read_failure(file, r));
    }
    // Components are tested one at a time: (4, 4), about 5.7 in magnitude, gives no warning, while
    // (0, 6) does.
    if (std::fabs(un(k)) > kLargeVelocity || std::fabs(vn(k)) > kLargeVelocity) {
      diag_print_warning("Large velocities found in ", "  ADCIRC fort.64 file", "  k= " + text_int(k),
                         "  un(k)= " + text_real(un(k)), "  vn(k)= " + text_real(vn(k)));
    }
  }
  status = 0;
}

}  // namespace tav
