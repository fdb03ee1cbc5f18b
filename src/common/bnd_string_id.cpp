/*
 * Walks the trimmed path backwards, so the last usable marker decides. The text behind it goes
 * through a list reader, and a failed read is reported with the untrimmed caller's path cut again
 * for the message.
 */
#include "common/bnd_string_id.hpp"

#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"

namespace tav {

namespace {
int read_id(std::string_view path, std::string_view text) {
  int id = 1;
  ListReader rd(text);
  rd(id);
  if (!rd.ok())
    diag_print_error("Could not read Boundary ID from path: ", "  " + rtrim(path),
                     "  The number after \"#\" or between \"(\" and \")\" must be an integer");
  return id;
}
}  // namespace

void bnd_string_id(std::string_view path, int& id) {
  const std::string s = rtrim(path);
  const std::size_t n = s.size();
  id = 1;
  // The index is tested before it is decremented, so an empty path never enters the loop and keeps
  // 1.
  for (std::size_t i = n; i-- > 0;) {
    const char c = s[i];
    if (c == '#') {
      id = read_id(path, std::string_view(s).substr(i + 1));
      return;
    }
    if (c == '(') {
      // A closing parenthesis right after the opening one holds no number: keep scanning.
      const std::size_t j = (i + 2 < n) ? s.find(')', i + 2) : std::string::npos;
      if (j != std::string::npos) {
        // For "a/b(12)", i is 3 and j is 6, so two characters from position 4 give "12".
        id = read_id(path, std::string_view(s).substr(i + 1, j - i - 1));
        return;
      }
    }
    if (c == '/') return;
  }
}

}  // namespace tav
