#include <gtest/gtest.h>

#include "common/listread.hpp"

using namespace tav;

TEST(ListRead, ItemsSeparatorsAndQuotes) {
  std::string name, unit, path;
  float v = 0;
  int st = ListReader("HYDRO_TIMESTEP  60.0, sec  ! comment")(name, 37)(v)(unit, 10).status();
  EXPECT_EQ(st, 0);
  EXPECT_EQ(name, "HYDRO_TIMESTEP");
  EXPECT_EQ(v, 60.0f);
  EXPECT_EQ(unit, "sec");

  st = ListReader("CARD 'my file.h5' \"A/B\"")(name)(unit)(path).status();
  EXPECT_EQ(st, 0);
  EXPECT_EQ(unit, "my file.h5");
  EXPECT_EQ(path, "A/B");

  // Folder names read unquoted; a slash standing alone ends the read.
  st = ListReader("GRID_FILE runs/inlet/grid.h5 /abs/x.h5 60/ 7")(name)(unit)(path)(v).status();
  EXPECT_EQ(st, 0);
  EXPECT_EQ(unit, "runs/inlet/grid.h5");
  EXPECT_EQ(path, "/abs/x.h5");
  EXPECT_EQ(v, 60.0f);

  // A long text keeps its leftmost characters.
  ListReader("ABCDEFGHIJ")(name, 4);
  EXPECT_EQ(name, "ABCD");
}

TEST(ListRead, StatusesAndUnchangedTargets) {
  std::string name;
  float v = -9999.0f;
  int i = 5;
  // The line ends before the value: -1, value unchanged.
  EXPECT_EQ(ListReader("CARD")(name)(v).status(), kReadEnd);
  EXPECT_EQ(v, -9999.0f);
  // A value that is not a number: positive status.
  EXPECT_GT(ListReader("CARD abc")(name)(v).status(), 0);
  // An integer target refuses a decimal point.
  EXPECT_GT(ListReader("1.5")(i).status(), 0);
  EXPECT_EQ(i, 5);
  // A slash ends the items; those after it keep their values with status 0.
  v = 3;
  EXPECT_EQ(ListReader("CARD / 7")(name)(v).status(), kReadOk);
  EXPECT_EQ(v, 3.0f);
  // Two commas make a null item.
  int a = 1, b = 2, c = 3;
  EXPECT_EQ(ListReader("10,,30")(a)(b)(c).status(), kReadOk);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 30);
  double d = 0;
  ListReader("1.5d2")(d);
  EXPECT_EQ(d, 150.0);
}

// A number the target cannot hold is refused and marked out of range, the target unchanged; a
// text that is no number is refused without the mark.
TEST(ListRead, NumbersOutOfTheirTypeRangeAreRefused) {
  struct Case {
    const char* text;
    char target;  // 'f' float, 'd' double, 'i' int, 'l' long long
    bool ok, range;
  };
  const Case cases[] = {
      {"3.4e38", 'f', true, false},  {"1e39", 'f', false, true},     {"-1e39", 'f', false, true},
      {"1e39", 'd', true, false},    {"1e400", 'd', false, true},    {"1d400", 'f', false, true},
      {"1e-60", 'f', true, false},   {"2147483647", 'i', true, false}, {"2147483648", 'i', false, true},
      {"-2147483649", 'i', false, true}, {"99999999999999999999", 'l', false, true}, {"abc", 'f', false, false},
      {"inf", 'd', false, false},    {"nan", 'f', false, false},     {"12x", 'i', false, false},
  };
  for (const Case& c : cases) {
    float f = 7;
    double d = 7;
    int i = 7;
    long long l = 7;
    ListReader rd(c.text);
    switch (c.target) {
      case 'f': rd(f); break;
      case 'd': rd(d); break;
      case 'i': rd(i); break;
      default: rd(l); break;
    }
    EXPECT_EQ(rd.ok(), c.ok) << c.text;
    EXPECT_EQ(rd.out_of_range(), c.range) << c.text;
    if (!c.ok) EXPECT_TRUE(f == 7 && d == 7 && i == 7 && l == 7) << c.text;
  }
}

TEST(ListRead, FileReadGoesOnWithNextLine) {
  CardFile f;
  f.open_text("FLAG\nON\nNEXT 1\n");
  std::string line, name, val;
  ASSERT_TRUE(f.read_line(line));
  f.backspace();
  EXPECT_EQ(ListReader(f)(name, 37)(val, 37).status(), 0);
  EXPECT_EQ(val, "ON");
  ASSERT_TRUE(f.read_line(line));
  EXPECT_EQ(line, "NEXT 1");
  EXPECT_EQ(f.line_number(), 3);
}
