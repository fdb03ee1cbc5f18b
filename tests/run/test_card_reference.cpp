#include <gtest/gtest.h>

#include <map>
#include <string>

#include "run/run_card_reference.hpp"

using namespace tav;

// The card loop offers a card to the modules in turn and the first that knows it takes it: a
// name in the tables of two modules, or twice in one module's tables, would leave one of its
// readers unreachable.
TEST(CardReference, EveryCardNameBelongsToOneCardOfOneModule) {
  std::map<std::string, std::string> owner;
  for (const CardModuleDoc& m : run_card_modules())
    for (const CardDoc& d : m.cards)
      for (const std::string& n : d.names) {
        const auto [it, fresh] = owner.emplace(n, m.title + " / " + d.names.front());
        EXPECT_TRUE(fresh) << n << " is named by " << it->second << " and by " << m.title << " / " << d.names.front();
      }
  EXPECT_GT(owner.size(), 300u);
}

TEST(CardReference, EveryCardSaysWhatItSetsAndIsListed) {
  const std::string text = run_card_reference();
  for (const CardModuleDoc& m : run_card_modules()) {
    EXPECT_NE(text.find("\n## " + m.title + "\n"), std::string::npos) << m.title;
    for (const CardDoc& d : m.cards) {
      ASSERT_FALSE(d.names.empty()) << m.title;
      EXPECT_FALSE(d.what.empty()) << d.names.front();
      for (const std::string& n : d.names) EXPECT_NE(text.find("`" + n + "`"), std::string::npos) << n;
    }
  }
}
