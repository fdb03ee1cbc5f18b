// The card names the modules list for the "did you mean" of an unknown card: each is a card the
// card loop accepts, and the loop names the close one beneath " <card> not found".
#include <gtest/gtest.h>

#include <string>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "run/run_setup.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;

TEST(CardNames, EveryListedNameIsACardOfTheCardLoop) {
  tavtest::TempDir dir;
  tavtest::reset_modules();
  diag.file = dir.file("TAV_DIAG.txt");
  const CardNames names = run_card_names();
  ASSERT_GT(names.size(), 500u);
  for (std::string_view name : names) {
    // The card alone, without its values: a reader that takes it may stop for the values it
    // misses, which still shows the card known.
    CardFile cards;
    cards.open_text(std::string(name) + "\n");
    tavtest::Console con;
    try {
      run_read_cards(cards);
    } catch (const FatalError&) {
      continue;
    }
    EXPECT_FALSE(tavtest::contains(con.text(), " not found")) << name << ":\n" << con.text();
  }
}

TEST(CardNames, UnknownCardsAreShownTheCloseName) {
  tavtest::TempDir dir;
  tavtest::reset_modules();
  diag.file = dir.file("TAV_DIAG.txt");
  tavtest::Console con;
  CardFile cards;
  cards.open_text(
      "SEDIMENT_OUT_TIMES_LIST 1\n"
      "SED_OUT_TIME_LIST 1\n"
      "MORPHOLOGY_OUT_TIMES_LIST 2\n"
      "bedcomp_out_times_list 2\n"
      "GRID_FIEL grid.cart\n"
      "NO_SUCH_CARD_ANYWHERE 3\n"
      "END_PARAMETERS\n");
  const CardsRead got = run_read_cards(cards);
  EXPECT_EQ(got.unknown, 6);
  const std::string want =
      " SEDIMENT_OUT_TIMES_LIST not found\n did you mean SED_OUT_TIMES_LIST?\n"
      " SED_OUT_TIME_LIST not found\n did you mean SED_OUT_TIMES_LIST?\n"
      " MORPHOLOGY_OUT_TIMES_LIST not found\n did you mean MORPH_OUT_TIMES_LIST?\n"
      " bedcomp_out_times_list not found\n did you mean BEDCOMP_OUT_TIMES_LIST?\n"
      " GRID_FIEL not found\n did you mean GRID_FILE?\n"
      " NO_SUCH_CARD_ANYWHERE not found\n";
  EXPECT_EQ(con.text(), want);
  EXPECT_EQ(tavtest::read_file(diag.file), want);
}

}  // namespace
