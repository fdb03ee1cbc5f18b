#include <gtest/gtest.h>

#include <array>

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

// A repeat count stands for that many copies of its item, or of a null item when the item is
// missing; copies are handed out one by one across a file's lines and never stored.
TEST(ListRead, RepeatCounts) {
  struct Case {
    const char* text;
    int status;
    std::array<float, 4> want;  // the four targets start at -1
  };
  const Case cases[] = {
      {"3*0.5 7", kReadOk, {0.5f, 0.5f, 0.5f, 7.0f}},
      {"1, 2*, 4", kReadOk, {1.0f, -1.0f, -1.0f, 4.0f}},       // 2* is two null items
      {"2*-1.5e1,3", kReadEnd, {-15.0f, -15.0f, 3.0f, -1.0f}},  // the text ends first
      {"2000000000*2 ", kReadOk, {2.0f, 2.0f, 2.0f, 2.0f}},     // a huge count costs nothing
      {"1*3 2", kReadEnd, {3.0f, 2.0f, -1.0f, -1.0f}},
      {"2*3 /", kReadOk, {3.0f, 3.0f, -1.0f, -1.0f}},          // a slash after the copies
  };
  for (const Case& c : cases) {
    std::array<float, 4> v{-1, -1, -1, -1};
    ListReader r(c.text);
    for (float& x : v) r(x);
    EXPECT_EQ(r.status(), c.status) << c.text;
    EXPECT_EQ(v, c.want) << c.text;
  }
  // The items of a repeat reach over the end of a line and go on with the next one.
  CardFile f;
  f.open_text("2*1.5\n2*'a b' x\nNEXT\n");
  float a = 0, b = 0;
  std::string s1, s2;
  ListReader r(f);
  r(a)(b)(s1)(s2);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(a, 1.5f);
  EXPECT_EQ(b, 1.5f);
  EXPECT_EQ(s1, "a b");
  EXPECT_EQ(s2, "a b");
  EXPECT_TRUE(r.quoted());
  // The rest of the line after the last item used is dropped; the file goes on after it.
  std::string line;
  r.finish();
  ASSERT_TRUE(f.read_line(line));
  EXPECT_EQ(line, "NEXT");
}

TEST(ListRead, BadRepeatCountsAreRefusedAndNamed) {
  for (const char* text : {"0*5", "-3*0.5", "99999999999999999999*1", "2*x"}) {
    float v = 7;
    ListReader r(text);
    r(v);
    EXPECT_GT(r.status(), 0) << text;
    EXPECT_FALSE(r.got()) << text;
    EXPECT_EQ(v, 7.0f) << text;
    EXPECT_EQ(r.bad_item(), std::string(text) == "2*x" ? "x" : text) << text;
  }
}

TEST(ListRead, ItemStoredQuotedAndLineHasItem) {
  std::string a, b;
  int i = 4;
  ListReader r("'01/15/2010' 12:00:00 , ,7");
  r(a);
  EXPECT_TRUE(r.got() && r.quoted());
  EXPECT_TRUE(r.line_has_item());
  r(b);
  EXPECT_TRUE(r.got());
  EXPECT_FALSE(r.quoted());
  r(i);  // the null item between the commas
  EXPECT_FALSE(r.got());
  EXPECT_EQ(i, 4);
  r(i);
  EXPECT_TRUE(r.got());
  EXPECT_EQ(i, 7);
  EXPECT_FALSE(r.line_has_item());
}
