// The "did you mean" of an unknown card: the one close card name, or none.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "common/card_suggest.hpp"

using namespace tav;

namespace {
// The sediment output time-list cards, and their neighbours among the output cards.
constexpr std::array<std::string_view, 11> kOutputLists{
    "SED_OUT_TIMES_LIST",   "MORPH_OUT_TIMES_LIST",  "TRANS_OUT_TIMES_LIST", "BED_OUT_TIMES_LIST",
    "BEDCOMP_OUT_TIMES_LIST", "SEDMIX_OUT_TIMES_LIST", "FRAC_OUT_TIMES_LIST",  "WSE_OUT_TIMES_LIST",
    "VEL_OUT_TIMES_LIST",   "WAVE_OUT_TIMES_LIST",   "SALT_OUT_TIMES_LIST"};
}  // namespace

TEST(CardSuggest, EditDistanceCountsSwapsAsOneEdit) {
  struct Case {
    std::string_view a, b;
    int d;
  };
  const std::array<Case, 6> cases{{{"", "", 0},
                                   {"GRID", "", 4},
                                   {"GRID_FILE", "GRID_FILE", 0},
                                   {"GRID_FIEL", "GRID_FILE", 1},  // a swap
                                   {"GRDI_FILE", "GRID_FILE", 1},
                                   {"KITTEN", "SITTING", 3}}};
  for (const Case& c : cases) {
    EXPECT_EQ(card_edit_distance(c.a, c.b), c.d) << c.a << " " << c.b;
    EXPECT_EQ(card_edit_distance(c.b, c.a), c.d) << c.b << " " << c.a;
  }
}

TEST(CardSuggest, TyposOfSedimentOutputListsFindTheirCard) {
  struct Case {
    std::string_view typed, want;
  };
  const std::array<Case, 12> cases{{
      {"SED_OUT_TIME_LIST", "SED_OUT_TIMES_LIST"},         // a letter left out
      {"SED_OUT_TIMSE_LIST", "SED_OUT_TIMES_LIST"},        // two letters swapped
      {"sed_out_times_list", "SED_OUT_TIMES_LIST"},        // lower case
      {"SEDIMENT_OUT_TIMES_LIST", "SED_OUT_TIMES_LIST"},   // a word spelled out
      {"SEDIMENT_OUTPUT_TIMES_LIST", "SED_OUT_TIMES_LIST"},
      {"MORPHOLOGY_OUT_TIMES_LIST", "MORPH_OUT_TIMES_LIST"},
      {"MORPH_OUT_TIME_LIST", "MORPH_OUT_TIMES_LIST"},
      {"TRANS_OUTPUT_TIMES_LIST", "TRANS_OUT_TIMES_LIST"},
      {"BEDCOMP_OUT_TIMES_LST", "BEDCOMP_OUT_TIMES_LIST"},
      {"SEDMIX_OUT_TIMESLIST", "SEDMIX_OUT_TIMES_LIST"},
      // Too far from every name, or as close to two of them: no suggestion.
      {"SEDIMENT_OUTPUT_INTERVAL", ""},
      {"XED_OUT_TIMES_LIST", ""},  // one edit from BED_ and from SED_
  }};
  for (const Case& c : cases) EXPECT_EQ(card_suggest(c.typed, kOutputLists), c.want) << c.typed;
  // A known name, or nothing typed, needs no suggestion.
  EXPECT_EQ(card_suggest("SED_OUT_TIMES_LIST", kOutputLists), "");
  EXPECT_EQ(card_suggest("", kOutputLists), "");
  // Short names allow one edit: GRID_ANGEL is one swap from GRID_ANGLE, XYZ nothing.
  const std::array<std::string_view, 3> grid{"GRID_ANGLE", "GRID_FILE", "WEIR"};
  EXPECT_EQ(card_suggest("GRID_ANGEL", grid), "GRID_ANGLE");
  EXPECT_EQ(card_suggest("WIER", grid), "WEIR");
  EXPECT_EQ(card_suggest("XYZ", grid), "");
}

TEST(CardSuggest, NamesComeFromTablesListsAndWords) {
  struct Row {
    std::array<std::string_view, 3> names;
  };
  struct OneName {
    std::string_view name;
  };
  const Row rows[] = {{{"A_CARD", "A_ALIAS", ""}}, {{"B_CARD", "", ""}}};
  const OneName one[] = {{"C_CARD"}};
  const std::array<std::string_view, 2> list{"D_CARD", "E_CARD"};
  CardNames n;
  card_names_add(n, rows);
  card_names_add(n, one);
  card_names_add(n, list);
  card_names_add_words(n, " F_CARD  G_CARD ");
  EXPECT_EQ(n, (CardNames{"A_CARD", "A_ALIAS", "B_CARD", "C_CARD", "D_CARD", "E_CARD", "F_CARD", "G_CARD"}));
}
