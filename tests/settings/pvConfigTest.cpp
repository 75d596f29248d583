/*
 * Pins down how configuration text is read and written. Most tests parse a small text from memory
 * and read one key, checking both the returned flag and the value delivered, because a failed read
 * still has to supply the default. Others write values and either compare the resulting text or
 * parse it again in a second object. The last test puts stray files in a temporary home folder and
 * checks that they are neither read nor changed.
 */
#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <string>

#include "app/pvConfig.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// A configuration parsed from the given file text.
struct Parsed {
  // The stream has to be declared before the configuration, because members are built in
  // declaration order and config reads from in. The stream does not copy the text, and callers
  // pass temporaries, so parsing has to finish within this constructor.
  explicit Parsed(const std::string& text) : in(text.data(), text.size()), config(in) {}
  wxMemoryInputStream in;
  pvConfig config;
};

std::string TextOf(pvConfig& config) {
  std::string text;
  // A failed save is recorded as a test failure, but the caller goes on with whatever text was
  // produced.
  EXPECT_TRUE(config.SaveToText(&text));
  return text;
}

TEST(pvConfigTest, ReadPointParsesTwoIntegersOrFallsBack) {
  const wxPoint def(7, 8);
  struct Case {
    const char* entry;  // nullptr: no entry at all
    bool ok;
    wxPoint want;
  };
  // Numbers outside the int range are clamped to its ends and still count as parsed. An empty
  // entry and a missing one differ: the first returns false, the second true, though both deliver
  // the default.
  const Case cases[] = {
      {"3,4", true, {3, 4}},
      {"-12,+5", true, {-12, 5}},
      {"  3,4", true, {3, 4}},
      {"3, 4", true, {3, 4}},     // %d skips blanks before the number
      {"3,4junk", true, {3, 4}},  // trailing text is ignored, as scanf does
      {"3 ,4", false, def},       // the comma must follow the number
      {"5", false, def},          // one number only
      {"5,", false, def},
      {",5", false, def},
      {"a,b", false, def},
      {"", false, def},
      {"99999999999999,-99999999999999", true, {INT_MAX, INT_MIN}},
      {nullptr, true, def},  // the default's own text parses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry ? c.entry : "(missing)");
    Parsed p(c.entry ? std::string("[G]\nP=") + c.entry + "\n" : std::string("[G]\n"));
    p.config.SetPath("/G");
    // Starts at a value that no row expects, so a read that leaves the point untouched is noticed.
    wxPoint point(-1, -1);
    EXPECT_EQ(c.ok, p.config.ReadPoint("P", &point, def));
    EXPECT_EQ(c.want, point);
  }
}

TEST(pvConfigTest, ReadColourAcceptsTheToolkitFormsOrFallsBack) {
  const wxColour def(0, 255, 0);
  struct Case {
    const char* entry;
    bool ok;
    unsigned long rgb;  // 0xRRGGBB
  };
  // The rgba row loses its alpha, as the check for an opaque result below shows. Seven hex digits
  // and an rgb() with two numbers are refused as a whole, with no partial colour delivered.
  const Case cases[] = {
      {"#FF8000", true, 0xFF8000},      {"#ff8000", true, 0xFF8000},
      {"rgb(1, 2, 3)", true, 0x010203}, {"RGB(10,20,30)", true, 0x0A141E},
      {"red", true, 0xFF0000},          {"rgba(1,2,3,0.5)", true, 0x010203},
      {"bogus", false, 0x00FF00},       {"", false, 0x00FF00},
      {"#1234567", false, 0x00FF00},    {"rgb(1,2)", false, 0x00FF00},
      {nullptr, false, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry ? c.entry : "(missing)");
    Parsed p(c.entry ? std::string("[G]\nC=") + c.entry + "\n" : std::string("[G]\n"));
    p.config.SetPath("/G");
    wxColour colour(1, 1, 1);
    EXPECT_EQ(c.ok, p.config.ReadColour("C", &colour, def));
    // Stops here if the colour is invalid, since its channels would mean nothing.
    ASSERT_TRUE(colour.IsOk());
    EXPECT_EQ(c.rgb,
              static_cast<unsigned long>(colour.Red()) << 16 | colour.Green() << 8 | colour.Blue());
    EXPECT_EQ(wxALPHA_OPAQUE, colour.Alpha());
  }
}

TEST(pvConfigTest, ReadIntReadsDecimalOrFallsBack) {
  struct Case {
    const char* entry;
    bool ok;
    int want;
  };
  // Stricter than ReadPoint: text after the number makes the whole entry fail, so "12abc" gives 99
  // and not 12, while blanks around it are fine. A missing key returns false here. 3000000000
  // exceeds INT_MAX and is clamped, yet still succeeds.
  const Case cases[] = {
      {"42", true, 42},
      {"-3", true, -3},
      {" 7 ", true, 7},
      {"12abc", false, 99},
      {"abc", false, 99},
      {"", false, 99},
      {"1e3", false, 99},
      {"3000000000", true, INT_MAX},
      {"-3000000000", true, INT_MIN},
      {nullptr, false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry ? c.entry : "(missing)");
    Parsed p(c.entry ? std::string("[G]\nI=") + c.entry + "\n" : std::string("[G]\n"));
    p.config.SetPath("/G");
    int value = -1;
    EXPECT_EQ(c.ok, p.config.ReadInt("I", &value, 99));
    EXPECT_EQ(c.want, value);
  }
}

TEST(pvConfigTest, WritesPointsAndColoursInTheFileForms) {
  pvConfig config;
  // The relative path enters G from the root and ".." leaves it again. The colour 10, 11, 255
  // becomes 0A, 0B, FF, with leading zeros and capital digits.
  config.SetPath("G");
  config.WritePoint("P", wxPoint(-3, 70));
  config.WriteColour("C", wxColour(10, 11, 255));
  config.SetPath("..");
  EXPECT_EQ("[G]\nP=-3,70\nC=#0A0BFF\n", TextOf(config));
}

TEST(pvConfigTest, TextValuesComeBackExactly) {
  // Each value holds something a line-based file could lose or misread: outer blanks, quotes, line
  // breaks, group and comment signs, or several-byte characters. The $HOME row would change if
  // reading expanded environment variables, which wxConfigBase does by default.
  const wxString values[] = {
      "  leading and trailing blanks  ",
      "quote \" and backslash \\ and C:\\dir\\",
      "tab\there, line\nbreak, return\rend",
      "$HOME and ${HOME} and %HOME% stay as written",
      "= [group] ; # not comments",
      wxString::FromUTF8("\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9 \xF0\x9F\x93\xB7"),
      "",
  };
  pvConfig writer;
  writer.SetPath("G");
  for (size_t i = 0; i < WXSIZEOF(values); ++i)
    writer.Write(wxString::Format("K%zu", i), values[i]);
  // A second object does the reading, so the values must come from the text and not from the
  // writer's memory.
  Parsed reader(TextOf(writer));
  reader.config.SetPath("/G");
  for (size_t i = 0; i < WXSIZEOF(values); ++i) {
    SCOPED_TRACE(values[i].utf8_string());
    wxString read;
    EXPECT_TRUE(reader.config.Read(wxString::Format("K%zu", i), &read));
    EXPECT_EQ(values[i], read);
  }
}

// The toolkit writes each line through a C string: a NUL inside a value would
// cut the line and glue the next one to it, losing a whole group.
TEST(pvConfigTest, ValueWithNulCannotSwallowTheNextLine) {
  pvConfig writer;
  writer.SetPath("A");
  // The NUL is added as a character of its own, because a C string literal would end at it.
  // Reading must give "before": the NUL is dropped and the rest of the value kept.
  writer.Write("K", wxString("be", 2) + wxUniChar(0) + "fore");
  writer.SetPath("/B");
  writer.Write("K", "after");
  Parsed reader(TextOf(writer));
  wxString read;
  EXPECT_TRUE(reader.config.Read("/A/K", &read));
  EXPECT_EQ("before", read);
  EXPECT_TRUE(reader.config.Read("/B/K", &read));
  EXPECT_EQ("after", read);
}

TEST(pvConfigTest, ReadsUtf8WithOrWithoutAByteOrderMark) {
  // If the mark were kept, the first line would begin with it instead of "[", and the group would
  // not be recognised.
  for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
    SCOPED_TRACE(bom.empty() ? "without" : "with");
    Parsed p(bom + "[G]\nK=\xC3\xA9t\xC3\xA9\n");
    wxString read;
    EXPECT_TRUE(p.config.Read("/G/K", &read));
    EXPECT_EQ(wxString::FromUTF8("\xC3\xA9t\xC3\xA9"), read);
  }
}

// The toolkit would read ~/.pictova into an object made with its default file
// flags and write it out again with our settings.
TEST(pvConfigTest, EmptyConfigurationReadsNoDefaultFile) {
  // The temporary home must exist before the configuration is built, so that a lookup of default
  // files would find the stray ones.
  pvTempHome home;
  ASSERT_TRUE(pvWriteFile(home.Home() + "/.pictova", "[Stray]\nKey=1\n"));
  ASSERT_TRUE(pvWriteFile(home.Home() + "/.config/pictova.conf", "[Stray]\nKey=1\n"));
  {
    // The inner block destroys the object before the files are compared, so a write made on
    // destruction would show too. The added key gives it something to write.
    pvConfig config;
    EXPECT_FALSE(config.HasGroup("Stray"));
    EXPECT_EQ("", TextOf(config));
    config.Write("/New/Key", 2);
  }
  EXPECT_EQ("[Stray]\nKey=1\n", pvReadFile(home.Home() + "/.pictova"));
  EXPECT_EQ("[Stray]\nKey=1\n", pvReadFile(home.Home() + "/.config/pictova.conf"));
}

}  // namespace
