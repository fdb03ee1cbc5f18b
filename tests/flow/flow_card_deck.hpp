// Offers every card line of a text to a module card reader (the hydrodynamic one unless given),
// as the card loop does (comment lines passed over), and expects each card to be accepted.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "flow/flow_cards.hpp"
#include "common/listread.hpp"

namespace flowtest {

using CardReader = void (*)(tav::CardFile&, const std::string&, bool&);

inline void read_cards(const std::string& text, CardReader reader = tav::flow_cards) {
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

}  // namespace flowtest
