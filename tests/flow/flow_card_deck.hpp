// Offers every card line of a text to a module's card reader (the hydrodynamic one unless
// another is given), as the card loop does (comment lines passed over), and expects each card
// to be accepted.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "flow/flow_cards.hpp"
#include "common/listread.hpp"
#include "support/testutil.hpp"

namespace flowtest {

using CardReaderFn = void (*)(tav::CardFile&, const std::string&, bool&);

inline void read_cards(const std::string& text, CardReaderFn reader = tav::flow_cards) {
  tav::CardFile cf;
  cf.open_text(text, "basin.tacards");
  std::string line;
  while (cf.read_line(line)) {
    std::string name;
    tav::ListReader rd(line);
    rd(name, 37);
    if (name.empty() || name[0] == '!' || name[0] == '#') continue;
    bool found = false;
    reader(cf, name, found);
    EXPECT_TRUE(found) << name;
  }
}

// True when the lines occur one after the other somewhere in out (the console lines of a card
// reader's warning or error, a settings summary).
inline bool has_lines(const std::vector<std::string>& out, const std::vector<std::string>& lines) {
  for (std::size_t s = 0; s + lines.size() <= out.size(); ++s) {
    bool match = true;
    for (std::size_t j = 0; j < lines.size() && match; ++j) match = out[s + j] == lines[j];
    if (match) return true;
  }
  return false;
}

// A card file text that holds one value outside its range: read through `reader`, it stops
// the run, and the console shows `lines` (the value line, then "  NAME must be ...") followed by
// the line of card NAME in "basin.tacards".
inline void expect_range_stop(const std::string& text, CardReaderFn reader, std::vector<std::string> lines) {
  tavtest::Console con;
  EXPECT_THROW(read_cards(text, reader), tav::FatalError) << text;
  const std::string& range = lines.at(1);
  const std::string card = range.substr(2, range.find(" must") - 2);
  std::istringstream in(text);
  int n = 0, at = 0;
  for (std::string l; at == 0 && std::getline(in, l);) {
    ++n;
    std::istringstream words(l);
    std::string first;
    words >> first;
    if (first == card) at = n;
  }
  lines.push_back("  Line " + std::to_string(at) + " of basin.tacards");
  EXPECT_TRUE(has_lines(con.lines(), lines)) << text << "\n" << con.text();
}

}  // namespace flowtest
