/*
 * Exercises the settings record from its defaults to the decision to save it at exit: the exact
 * text written, how intact and damaged files load, where the file lives and what the user is told.
 * Helpers build a record or put text into a temporary folder and load it; the tests then compare
 * records field by field or search the file text. Saving and loading again is the recurring check,
 * since the reader has to accept what the writer produces. Some tests change the environment, the
 * current folder or the translations of the whole process; those of the last two put them back for
 * the tests that follow.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/pvSettings.h"
#include "settings/pvSettingsExpect.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// Shared by the defaults check, the expected file text and the tool list cases, so that all of
// them mean the same string.
const char kMapArgs[] = "https://maps.google.com/maps?ie=UTF8&ll=%LA,%LO";

// The baseline of these tests. ResetSettings leaves settingsPath empty, so a caller has to set it
// before saving or loading.
pvSettings Defaults() {
  pvSettings s;
  ResetSettings(&s);
  return s;
}

// A record read from the given file text, starting from the defaults.
pvSettings LoadText(const pvTempDir& dir, const std::string& text, bool* loaded = nullptr) {
  pvSettings s = Defaults();
  // The file name is fixed, so a second call with the same folder overwrites the first text. Tests
  // rely on this when they loop over many inputs in one folder.
  s.settingsPath = dir.Join("pictova.ini");
  EXPECT_TRUE(pvWriteFile(s.settingsPath, text));
  const bool ok = LoadSettings(&s);
  // Without `loaded` a refused file fails the test here; a caller that passes it judges the result
  // itself.
  if (loaded)
    *loaded = ok;
  else
    EXPECT_TRUE(ok);
  return s;
}

// A record whose every persisted field differs from its default, with texts
// the file format has to escape.
pvSettings Unusual(const wxString& path) {
  pvSettings s = Defaults();
  s.settingsPath = path;
  // Blanks at both ends, quotes, a backslash and a tab have to come back exactly, and $HOME has to
  // stay these five characters instead of turning into the value of the variable.
  s.favorite = wxString::FromUTF8(" /photos/\xC3\xA9t\xC3\xA9 \"2024\"\\$HOME\t ");
  s.lastFolder = wxString::FromUTF8("/photos/2024 \xC3\xA9t\xC3\xA9");
  s.windowSize = wxSize(1234, 567);
  s.windowPosition = wxPoint(-30, 40);
  s.windowMaximized = true;
  s.filesystemPanel = false;
  s.archivePanel = true;
  s.thumbnailPanel = true;
  // The numbers from here on lie inside the accepted ranges, several of them right on a limit (-4,
  // 5, 60, 1 and 10). A value beyond its limit would be pulled back by loading and the round trip
  // could not match.
  s.fixedStyle = -4;
  // Six significant digits, as many as the file keeps. A longer number would come back rounded.
  s.scale = 12345.6;
  s.fixedRotation = true;
  s.rotation = -3;
  s.fixedLeftTop = true;
  s.leftTop = wxPoint(-250, 1200);
  s.loadCompletely = true;
  s.prefetch = false;
  s.scaleFilter = 5;
  s.slideShowRepeat = false;
  s.slideShowInterval = 60;
  s.summaryPosition = wxPoint(0, 333);
  s.summaryColor = wxColour(0x12, 0xAB, 0xEF);
  // The defaults already hold two tools. Adding to those lists instead of replacing them would
  // give five.
  s.toolNames = wxArrayString();
  s.toolExecs = wxArrayString();
  s.toolArgs = wxArrayString();
  // One argument text carries its own quotes, one name has outer blanks and an equals sign, and
  // one tool has no arguments, which is allowed as long as name and program are there.
  const char* tools[][3] = {{"GIMP", "gimp", "\"%F\""},
                            {" spaced = name ", "/opt/my tools/run", ""},
                            {"Folder", "open", "%D"}};
  for (const auto& tool : tools) {
    s.toolNames.Add(tool[0]);
    s.toolExecs.Add(tool[1]);
    s.toolArgs.Add(tool[2]);
  }
  s.rescaleMaxConcurrent = 1;
  s.picasaWebMaxConcurrent = 10;
  return s;
}

TEST(pvSettingsTest, DefaultsAreTheDocumentedOnes) {
  const pvSettings s = Defaults();
  EXPECT_EQ(wxStandardPaths::Get().GetDocumentsDir(), s.favorite);
  EXPECT_EQ(-3, s.fixedStyle);
  EXPECT_EQ(10000.0, s.scale);
  EXPECT_FALSE(s.fixedRotation);
  EXPECT_EQ(0, s.rotation);
  EXPECT_FALSE(s.fixedLeftTop);
  EXPECT_EQ(wxPoint(0, 0), s.leftTop);
  EXPECT_FALSE(s.loadCompletely);
  EXPECT_TRUE(s.prefetch);
  EXPECT_EQ(2, s.scaleFilter);
  EXPECT_TRUE(s.slideShowRepeat);
  EXPECT_EQ(2, s.slideShowInterval);
  EXPECT_EQ(wxPoint(10, 10), s.summaryPosition);
  EXPECT_EQ("#00FF00", s.summaryColor.GetAsString(wxC2S_HTML_SYNTAX));
  // Fatal checks, because the lines below index into the lists.
  ASSERT_EQ(2u, s.toolNames.size());
  ASSERT_EQ(2u, s.toolExecs.size());
  ASSERT_EQ(2u, s.toolArgs.size());
  // The untranslated name: this holds only while no catalogue is active, which is why the
  // translation test removes its own at the end.
  EXPECT_EQ("the default viewer", s.toolNames[0]);
  EXPECT_EQ("xdg-open", s.toolExecs[0]);
  EXPECT_EQ("%F", s.toolArgs[0]);
  EXPECT_EQ("Google Maps", s.toolNames[1]);
  EXPECT_EQ("open", s.toolExecs[1]);
  EXPECT_EQ(kMapArgs, s.toolArgs[1]);
  EXPECT_TRUE(s.toolArgs[1].EndsWith("?ie=UTF8&ll=%LA,%LO"));
  EXPECT_EQ(2, s.rescaleMaxConcurrent);
  EXPECT_EQ(2, s.picasaWebMaxConcurrent);

  EXPECT_EQ("", s.settingsPath);
  EXPECT_EQ(255, s.opacity);
  EXPECT_EQ(1.0, s.printScale);
  EXPECT_EQ(6111, s.printAlignment);
  // The extra parentheses keep the commas of the template arguments and the braces from being
  // taken as separate macro arguments.
  EXPECT_EQ((std::array<int, 4>{{2, 1, 3, 2}}), s.prefetchCounts);
  EXPECT_EQ(10, s.cacheCapacity);
  // One row for each summary model, empty where a model shows no fields. The loop below indexes it
  // up to kSummaryModels, so a new model needs a row here.
  const std::vector<std::vector<wxString>> fields = {
      {},
      {"DateTime", "Make", "Model"},
      {"ExposureBiasValue", "ExposureMode", "ExposureTime", "Flash", "FNumber", "FocalLength",
       "ISOSpeedRatings", "SceneCaptureType", "ShutterSpeedValue"},
      {},
      {},
      {},
      {},
      {},
      {},
      {}};
  for (int model = 0; model < pvSettings::kSummaryModels; ++model) {
    SCOPED_TRACE(model);
    // Copies the list into a vector so that both sides have the same type and compare element by
    // element.
    EXPECT_EQ(fields[model],
              std::vector<wxString>(s.summaryFields[model].begin(), s.summaryFields[model].end()));
  }
}

TEST(pvSettingsTest, FileHoldsEveryGroupAndKeyInOrder) {
  pvTempDir dir;
  pvSettings s = Defaults();
  // The default favourite is the documents folder of whoever runs the test; a fixed path makes the
  // expected text the same everywhere.
  s.favorite = "/home/user/Documents";
  s.settingsPath = dir.Join("pictova.ini");
  ASSERT_TRUE(SaveSettings(s));
  // Compares the whole file, so an added, moved or renamed key shows up here. The default window
  // position yields no Position line under [Window], and flags are written as 0 or 1.
  EXPECT_EQ(
      "[Traverse]\n"
      "Favorite=/home/user/Documents\n"
      "LastFolder=\n"
      "[Window]\n"
      "Size=1000,618\n"
      "Maximized=0\n"
      "[Panel]\n"
      "Filesystem=1\n"
      "Archive=0\n"
      "Thumbnail=0\n"
      "[View]\n"
      "FixedStyle=-3\n"
      "Scale=10000\n"
      "FixedRotation=0\n"
      "Rotation=0\n"
      "FixedLeftTop=0\n"
      "LeftTop=0,0\n"
      "LoadCompletely=0\n"
      "Prefetch=1\n"
      "ScaleFilter=2\n"
      "[SlideShow]\n"
      "Repeat=1\n"
      "Interval=2\n"
      "[Summary]\n"
      "Position=10,10\n"
      "Color=#00FF00\n"
      "[ExternalTool_0]\n"
      "Name=the default viewer\n"
      "Exec=xdg-open\n"
      "Args=%F\n"
      "[ExternalTool_1]\n"
      "Name=Google Maps\n"
      "Exec=open\n"
      "Args=" +
          std::string(kMapArgs) +
          "\n"
          "[RescaleManager]\n"
          "MaxConcurrent=2\n"
          "[PicasaWebManager]\n"
          "MaxConcurrent=2\n",
      pvReadFile(s.settingsPath));
}

TEST(pvSettingsTest, RoundTripKeepsEveryField) {
  pvTempDir dir;
  const wxString path = dir.Join("pictova.ini");
  pvSettings defaults = Defaults();
  defaults.settingsPath = path;
  // Saved without any [ExternalTool_N] group and loaded over a record with the two default tools,
  // this case shows that loading replaces the tool list instead of adding to it.
  pvSettings noTools = Unusual(path);
  noTools.toolNames.clear();
  noTools.toolExecs.clear();
  noTools.toolArgs.clear();
  const std::pair<const char*, pvSettings> cases[] = {
      {"defaults", defaults}, {"unusual", Unusual(path)}, {"no tools", noTools}};
  for (const auto& [name, saved] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(SaveSettings(saved));
    // Start from a record that differs everywhere, so every field must come
    // from the file; the run-time fields are not the file's business.
    pvSettings loaded = std::string(name) == "defaults" ? Unusual(path) : Defaults();
    loaded.settingsPath = path;
    // Both values differ from their defaults, 255 and 10, so a load that reset the run-time fields
    // would be noticed.
    loaded.opacity = 77;
    loaded.cacheCapacity = 3;
    // Taken after the path and the run-time values are set and before the load, as the reference
    // for what loading may not touch.
    const pvSettings before = loaded;
    ASSERT_TRUE(LoadSettings(&loaded));
    // In the "defaults" case the file has no window position while the record starts at -30,40.
    // The two can only match if loading puts a missing key back to its default.
    ExpectSamePersisted(saved, loaded);
    ExpectSameRunTime(before, loaded);
  }
}

TEST(pvSettingsTest, NoFileKeepsDefaultsAndWritesNothing) {
  pvTempDir dir;
  pvSettings s;
  // The record is not reset beforehand: InitSettings has to fill in the defaults and the path
  // itself, even when it returns false for want of a file.
  EXPECT_FALSE(InitSettings(&s, dir.Path()));
  EXPECT_EQ(dir.Join("pictova.ini"), s.settingsPath);
  pvSettings want = Defaults();
  want.settingsPath = s.settingsPath;
  ExpectSamePersisted(want, s);
  ExpectSameRunTime(want, s);
  // Choosing a path and looking for the file must not create it.
  EXPECT_FALSE(wxFileName::Exists(s.settingsPath));
}

TEST(pvSettingsTest, InitSettingsReadsTheFileInTheProgramFolder) {
  pvTempDir dir;
  // The default scale is 10000, so the 5000 checked below can only come from this file.
  ASSERT_TRUE(pvWriteFile(dir.Join("pictova.ini"), "[View]\nScale=5000\n"));
  pvSettings s;
  EXPECT_TRUE(InitSettings(&s, dir.Path()));
  EXPECT_EQ(dir.Join("pictova.ini"), s.settingsPath);
  EXPECT_EQ(5000.0, s.scale);
  EXPECT_TRUE(s.toolNames.empty());  // a file without tools has none
}

TEST(pvSettingsTest, WhatIsNotASettingsFileIsNotRead) {
  pvTempDir dir;
  struct Case {
    const char* name;
    std::function<void(const wxString& path)> make;
  };
  const Case cases[] = {
      {"missing", [](const wxString&) {}},
      {"a folder", [](const wxString& path) { wxFileName::Mkdir(path); }},
      {"over 1 MiB",
       [](const wxString& path) {
         // The 18 bytes of valid text plus 1048576 filler bytes end up just above 1 MiB. Were the
         // file read in spite of its size, Scale=5000 would show in the comparison below.
         pvWriteFile(path, "[View]\nScale=5000\n" + std::string(1024 * 1024, '#'));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pvSettings s = Defaults();
    // The case name doubles as the file name, so no case finds what an earlier one left behind.
    s.settingsPath = dir.Join(c.name);
    c.make(s.settingsPath);
    const pvSettings before = s;
    EXPECT_FALSE(LoadSettings(&s));
    // A refused file leaves the record as it was, with no half-applied values.
    ExpectSamePersisted(before, s);
  }
}

TEST(pvSettingsTest, ToolNumberingGapEndsTheList) {
  pvTempDir dir;
  // Tools are read by counting up from 0 until a number is missing. Group 1 does not exist, so
  // group 2 is never reached although it is complete.
  pvSettings s = LoadText(dir,
                          "[ExternalTool_0]\nName=Zero\nExec=zero\nArgs=%F\n"
                          "[ExternalTool_2]\nName=Two\nExec=two\nArgs=%F\n");
  EXPECT_EQ(wxArrayString(1, "Zero"), s.toolNames);
  // The file is written anew from the record, so the tool that was not reached disappears from the
  // disk as well.
  ASSERT_TRUE(SaveSettings(s));
  const std::string text = pvReadFile(s.settingsPath);
  EXPECT_NE(std::string::npos, text.find("[ExternalTool_0]\nName=Zero\nExec=zero\nArgs=%F\n"));
  EXPECT_EQ(std::string::npos, text.find("Two"));
  EXPECT_EQ(std::string::npos, text.find("ExternalTool_2"));
}

// Files written by earlier versions hold their default tools under names of
// another desktop; exactly that list becomes today's defaults, any list the
// user changed stays as it is.
TEST(pvSettingsTest, OnlyTheFormerDefaultToolListIsRenamed) {
  // The second default tool, fixed as group 1; each case puts its own group 0 in front. The last
  // three cases depart from the former list in a single point (program, an extra tool, the missing
  // map), and that is enough to keep the old first name.
  const std::string map = std::string("Args=") + kMapArgs + "\n";
  const std::string maps = "[ExternalTool_1]\nName=Google Maps\nExec=open\n" + map;
  const struct {
    const char* what;
    std::string text;
    std::vector<wxString> names;
  } cases[] = {
      {"English defaults",
       "[ExternalTool_0]\nName=Picture and Fax Viewer\nExec=xdg-open\nArgs=%F\n" + maps,
       {"the default viewer", "Google Maps"}},
      {"German defaults",
       "[ExternalTool_0]\nName=Bild- und Faxanzeige\nExec=xdg-open\nArgs=%F\n" + maps,
       {"the default viewer", "Google Maps"}},
      {"another program",
       "[ExternalTool_0]\nName=Picture and Fax Viewer\nExec=eog\nArgs=%F\n" + maps,
       {"Picture and Fax Viewer", "Google Maps"}},
      {"a tool added",
       "[ExternalTool_0]\nName=Picture and Fax Viewer\nExec=xdg-open\nArgs=%F\n" + maps +
           "[ExternalTool_2]\nName=Gimp\nExec=gimp\nArgs=%F\n",
       {"Picture and Fax Viewer", "Google Maps", "Gimp"}},
      {"the map removed",
       "[ExternalTool_0]\nName=Picture and Fax Viewer\nExec=xdg-open\nArgs=%F\n",
       {"Picture and Fax Viewer"}},
  };
  for (const auto& c : cases) {
    pvTempDir dir;
    const pvSettings s = LoadText(dir, c.text);
    EXPECT_EQ(c.names, std::vector<wxString>(s.toolNames.begin(), s.toolNames.end())) << c.what;
  }
}

TEST(pvSettingsTest, IncompleteToolsAreSkippedAndDroppedAtTheNextSave) {
  pvTempDir dir;
  // Only groups 1 and 5 have both a name and a program that are not empty. An incomplete group is
  // passed over and does not end the list as a missing number does, so group 5 is still found
  // after 2, 3 and 4.
  pvSettings s = LoadText(dir,
                          "[ExternalTool_0]\nName=\nExec=nameless\n"
                          "[ExternalTool_1]\nName=First\nExec=first\n"
                          "[ExternalTool_2]\nName=No exec\n"
                          "[ExternalTool_3]\nName=Empty exec\nExec=\nArgs=x\n"
                          "[ExternalTool_4]\nExec=no-name-key\n"
                          "[ExternalTool_5]\nName=Second\nExec=second\nArgs=%D\n");
  EXPECT_EQ((std::vector<wxString>{"First", "Second"}),
            std::vector<wxString>(s.toolNames.begin(), s.toolNames.end()));
  EXPECT_EQ((std::vector<wxString>{"first", "second"}),
            std::vector<wxString>(s.toolExecs.begin(), s.toolExecs.end()));
  // "First" has no Args key. It gets an empty text, which keeps the three lists equally long and
  // their indexes in step.
  EXPECT_EQ((std::vector<wxString>{"", "%D"}),
            std::vector<wxString>(s.toolArgs.begin(), s.toolArgs.end()));
  ASSERT_TRUE(SaveSettings(s));
  const std::string text = pvReadFile(s.settingsPath);
  // The survivors are renumbered without gaps, 1 to 0 and 5 to 1. Matching up to [RescaleManager]
  // shows that no third tool group follows.
  EXPECT_NE(std::string::npos,
            text.find("[ExternalTool_0]\nName=First\nExec=first\nArgs=\n"
                      "[ExternalTool_1]\nName=Second\nExec=second\nArgs=%D\n[RescaleManager]"));
  for (const char* gone : {"nameless", "No exec", "Empty exec", "no-name-key", "ExternalTool_2"})
    EXPECT_EQ(std::string::npos, text.find(gone)) << gone;
}

TEST(pvSettingsTest, UnknownEntriesAreDroppedAtTheNextSave) {
  pvTempDir dir;
  pvSettings s = LoadText(dir,
                          "; a comment\n[Old]\nKey=1\n[View]\nScale=5000\nStray=2\n"
                          "[View/Nested]\nDeep=3\n[Language]\nName=de\n");
  // A known key is still read when unknown ones stand around it in the same group.
  EXPECT_EQ(5000.0, s.scale);
  ASSERT_TRUE(SaveSettings(s));
  const std::string text = pvReadFile(s.settingsPath);
  // The search covers the whole file for parts of words, so a word added here must not occur in
  // anything a normal save writes.
  for (const char* gone : {"comment", "Old", "Stray", "Nested", "Deep", "Language"})
    EXPECT_EQ(std::string::npos, text.find(gone)) << gone;
}

TEST(pvSettingsTest, ScaleKeepsSixSignificantDigits) {
  pvTempDir dir;
  struct Case {
    double scale;
    const char* text;
    double reread;
  };
  // The second column is the text in the file, the third what comes back. 98765.4321 is stored as
  // 98765.4 and stays at that; 999999.7 rounds up to 1e+06, which is still within the upper limit.
  const Case cases[] = {
      {12345.6, "Scale=12345.6\n", 12345.6},    {10000.0, "Scale=10000\n", 10000.0},
      {98765.4321, "Scale=98765.4\n", 98765.4}, {3.14159265, "Scale=3.14159\n", 3.14159},
      {999999.7, "Scale=1e+06\n", 1000000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pvSettings s = Defaults();
    s.settingsPath = dir.Join("pictova.ini");
    s.scale = c.scale;
    ASSERT_TRUE(SaveSettings(s));
    // The line end in the searched text makes the whole value match; without it, Scale=10000 would
    // also be found in Scale=100000.
    EXPECT_NE(std::string::npos, pvReadFile(s.settingsPath).find(c.text));
    pvSettings loaded = Defaults();
    loaded.settingsPath = s.settingsPath;
    ASSERT_TRUE(LoadSettings(&loaded));
    EXPECT_DOUBLE_EQ(c.reread, loaded.scale);
  }
}

// Each file holds one entry; its field must end up at the given value, every
// other field at its default, and the repaired record must survive a save.
TEST(pvSettingsTest, BadOrOutOfRangeValuesAreRepaired) {
  pvTempDir dir;
  // Numbers the fields that `show` can print. fieldCount ends the loop over the other fields and
  // so has to stay last.
  enum Field {
    style,
    scale,
    rotation,
    leftTop,
    filter,
    prefetch,
    interval,
    position,
    colour,
    rescale,
    picasa,
    fieldCount
  };
  // Turns any of the fields into text, so that a single table can hold expected numbers, pairs and
  // colours alike.
  auto show = [](const pvSettings& s, int field) -> wxString {
    switch (field) {
      case style:
        return wxString::Format("%d", s.fixedStyle);
      case scale:
        // Writes a decimal point whatever the locale, and a million as 1e+06, the form the table
        // expects.
        return wxString::FromCDouble(s.scale);
      case rotation:
        return wxString::Format("%d", s.rotation);
      case leftTop:
        return wxString::Format("%d,%d", s.leftTop.x, s.leftTop.y);
      case filter:
        return wxString::Format("%d", s.scaleFilter);
      case prefetch:
        return wxString::Format("%d", s.prefetch);
      case interval:
        return wxString::Format("%d", s.slideShowInterval);
      case position:
        return wxString::Format("%d,%d", s.summaryPosition.x, s.summaryPosition.y);
      case colour:
        return s.summaryColor.GetAsString(wxC2S_HTML_SYNTAX);
      case rescale:
        return wxString::Format("%d", s.rescaleMaxConcurrent);
      case picasa:
        return wxString::Format("%d", s.picasaWebMaxConcurrent);
    }
    return wxString();
  };
  struct Case {
    const char* group;
    const char* line;
    Field field;
    const char* want;
  };
  // A number outside its range moves to the nearest limit: FixedStyle=-9 gives -4, Interval=86400
  // gives 60. Text that is no number, nan, inf and an integer too long to hold give the default
  // instead, as FixedStyle=fit gives -3. Rotation keeps the remainder of a division by 4 with its
  // sign: 5 gives 1, -6 gives -2, 4 gives 0. A pair needs both halves, so LeftTop=40, falls back
  // to 0,0 as a whole, while the halves of a complete pair are limited one by one.
  const Case cases[] = {
      {"View", "FixedStyle=-9", style, "-4"},
      {"View", "FixedStyle=7", style, "0"},
      {"View", "FixedStyle=99999999999999999999", style, "-3"},
      {"View", "FixedStyle=fit", style, "-3"},
      {"View", "Scale=0", scale, "1"},
      {"View", "Scale=-5", scale, "1"},
      {"View", "Scale=1e300", scale, "1e+06"},
      {"View", "Scale=nan", scale, "10000"},
      {"View", "Scale=inf", scale, "10000"},
      {"View", "Scale=big", scale, "10000"},
      {"View", "Rotation=5", rotation, "1"},
      {"View", "Rotation=-6", rotation, "-2"},
      {"View", "Rotation=4", rotation, "0"},
      {"View", "LeftTop=40", leftTop, "0,0"},
      {"View", "LeftTop=40,", leftTop, "0,0"},
      {"View", "LeftTop=x,y", leftTop, "0,0"},
      {"View", "LeftTop=-20,30", leftTop, "-20,30"},
      {"View", "LeftTop=2147483647,-2147483648", leftTop, "10000000,-10000000"},
      {"View", "ScaleFilter=-1", filter, "0"},
      {"View", "ScaleFilter=6", filter, "5"},
      {"View", "ScaleFilter=2.5", filter, "2"},
      {"View", "Prefetch=maybe", prefetch, "1"},
      {"View", "Prefetch=0", prefetch, "0"},
      {"SlideShow", "Interval=0", interval, "1"},
      {"SlideShow", "Interval=-30", interval, "1"},
      {"SlideShow", "Interval=86400", interval, "60"},
      {"SlideShow", "Interval=", interval, "2"},
      {"Summary", "Position=-5,20", position, "0,20"},
      {"Summary", "Position=5000000,20", position, "100000,20"},
      {"Summary", "Position=12", position, "10,10"},
      {"Summary", "Color=not a colour", colour, "#00FF00"},
      {"Summary", "Color=", colour, "#00FF00"},
      {"Summary", "Color=#0000FF", colour, "#0000FF"},
      {"Summary", "Color=rgb(255, 0, 0)", colour, "#FF0000"},
      {"RescaleManager", "MaxConcurrent=0", rescale, "1"},
      {"RescaleManager", "MaxConcurrent=11", rescale, "10"},
      {"RescaleManager", "MaxConcurrent=-2147483648", rescale, "1"},
      {"PicasaWebManager", "MaxConcurrent=1000", picasa, "10"},
      {"PicasaWebManager", "MaxConcurrent=two", picasa, "2"},
  };
  const pvSettings defaults = Defaults();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    pvSettings s = LoadText(dir, std::string("[") + c.group + "]\n" + c.line + "\n");
    EXPECT_EQ(c.want, show(s, c.field));
    // The repair of one entry must not spill over into another field.
    for (int other = 0; other < fieldCount; ++other)
      if (other != c.field) {
        EXPECT_EQ(show(defaults, other), show(s, other)) << "field " << other;
      }
    // A repaired value has to be valid itself. Scale=1e300 becomes a million, is saved as 1e+06
    // and reads back as the same number; a value still out of range would change again at this
    // second load.
    ASSERT_TRUE(SaveSettings(s));
    pvSettings reread = Defaults();
    reread.settingsPath = s.settingsPath;
    ASSERT_TRUE(LoadSettings(&reread));
    ExpectSamePersisted(s, reread);
  }
}

// A damaged file still yields whatever it holds intact.
TEST(pvSettingsTest, DamagedFilesLoadWhatIsValid) {
  pvTempDir dir;
  // Widens ASCII text to `width` bytes per character, the remaining bytes zero. With width 2, 'S'
  // (0x53) becomes 53 00 when `little` is set and 00 53 otherwise. `bom` goes in front unchanged,
  // so it must already be in the target encoding.
  auto wide = [](const std::string& bom, const std::string& ascii, size_t width, bool little) {
    std::string out = bom;
    for (char c : ascii)
      for (size_t byte = 0; byte < width; ++byte)
        out += (little ? byte == 0 : byte == width - 1) ? c : '\0';
    return out;
  };
  const std::string sample = "[SlideShow]\nInterval=9\n[View]\nScale=5000\n";
  const char garbage[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\xff\xfe[View]\x01";
  // The explicit length keeps the NUL bytes inside the array, where a plain C string would end,
  // and leaves out the one that closes the literal.
  const std::string binary(garbage, sizeof garbage - 1);
  struct Case {
    const char* name;
    std::string text;
    double scale;
    int interval;
  };
  // The two numbers are the expected scale and interval; 10000 and 2 mean the default was kept. A
  // number cut short is still a number, so Scale=50 counts. A header without its bracket opens no
  // group, so the Scale below it does not reach [View]. A key without a value and an entry ahead
  // of the first group are ignored, and reading goes on after them.
  const Case cases[] = {
      {"binary before and after", binary + "\n[View]\nScale=5000\n" + binary, 5000, 2},
      {"last line cut", "[SlideShow]\nInterval=9\n[View]\nScale=50", 50, 9},
      {"group header cut", "[SlideShow]\nInterval=9\n[View\nScale=5000\n", 10000, 9},
      {"line without value", "[View]\nScale\nFixedStyle\n[SlideShow]\nInterval=9\n", 10000, 9},
      {"entry before any group", "Scale=7\n[SlideShow]\nInterval=9\n", 10000, 9},
      {"latin-1 bytes", "[Traverse]\nFavorite=/caf\xe9\n[SlideShow]\nInterval=9\n", 10000, 9},
      {"crlf lines", "[SlideShow]\r\nInterval=9\r\n[View]\r\nScale=5000\r\n", 5000, 9},
      {"NUL bytes between groups",
       "[SlideShow]\nInterval=9\n" + std::string(64, '\0') + "[View]\nScale=5000\n", 5000, 9},
      {"utf-16le with BOM", wide("\xFF\xFE", sample, 2, true), 5000, 9},
      {"utf-16be with BOM", wide("\xFE\xFF", sample, 2, false), 5000, 9},
      {"utf-32le with BOM", wide(std::string("\xFF\xFE\0\0", 4), sample, 4, true), 5000, 9},
      {"utf-8 with BOM", "\xEF\xBB\xBF" + sample, 5000, 9},
      // An editor that adds its mark to a file that has one: the first key
      // must still be found.
      {"utf-8 with the BOM twice", "\xEF\xBB\xBF\xEF\xBB\xBF" + sample, 5000, 9},
      {"utf-16le with the BOM twice", wide("\xFF\xFE\xFF\xFE", sample, 2, true), 5000, 9},
      {"empty file", "", 10000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // LoadText also checks that loading reports success, so damage is no reason to refuse a file,
    // and neither is an empty one.
    pvSettings s = LoadText(dir, c.text);
    EXPECT_DOUBLE_EQ(c.scale, s.scale);
    EXPECT_EQ(c.interval, s.slideShowInterval);
  }
  // Each line is read as UTF-8 when it is, else as Latin-1.
  pvSettings mixed =
      LoadText(dir,
               "[Traverse]\nFavorite=/caf\xC3\xA9\n"
               "[Summary]\nColor=\xff\xfe\n[ExternalTool_0]\nName=caf\xe9\nExec=x\n");
  // The same letter is stored as two bytes in this line and as one byte in the tool name. Both
  // come out right only because the encoding is chosen line by line; one choice for the whole file
  // would spoil one of them.
  EXPECT_EQ(wxString::FromUTF8("/caf\xC3\xA9"), mixed.favorite);
  EXPECT_EQ(wxArrayString(1, wxString::FromUTF8("caf\xC3\xA9")), mixed.toolNames);
}

// The conditions a record has to meet after any load, whatever the file held: numbers within their
// limits, a finite scale, a usable colour and tool lists of equal length, since one index stands
// for one tool in all three.
void ExpectInRange(const pvSettings& s) {
  EXPECT_GE(s.fixedStyle, pvSettings::kMinFixedStyle);
  EXPECT_LE(s.fixedStyle, pvSettings::kMaxFixedStyle);
  EXPECT_TRUE(std::isfinite(s.scale));
  EXPECT_GE(s.scale, pvSettings::kMinScale);
  EXPECT_LE(s.scale, pvSettings::kMaxScale);
  // The range that a remainder by 4 with its sign can take.
  EXPECT_GE(s.rotation, -3);
  EXPECT_LE(s.rotation, 3);
  EXPECT_LE(std::abs(s.leftTop.x), pvSettings::kMaxLeftTop);
  EXPECT_LE(std::abs(s.leftTop.y), pvSettings::kMaxLeftTop);
  EXPECT_GE(s.scaleFilter, pvSettings::kMinScaleFilter);
  EXPECT_LE(s.scaleFilter, pvSettings::kMaxScaleFilter);
  EXPECT_GE(s.slideShowInterval, pvSettings::kMinInterval);
  EXPECT_LE(s.slideShowInterval, pvSettings::kMaxInterval);
  EXPECT_GE(s.summaryPosition.x, 0);
  EXPECT_LE(s.summaryPosition.x, pvSettings::kMaxSummaryPosition);
  EXPECT_GE(s.summaryPosition.y, 0);
  EXPECT_LE(s.summaryPosition.y, pvSettings::kMaxSummaryPosition);
  EXPECT_TRUE(s.summaryColor.IsOk());
  EXPECT_EQ(s.toolNames.size(), s.toolExecs.size());
  EXPECT_EQ(s.toolNames.size(), s.toolArgs.size());
  for (int limit : {s.rescaleMaxConcurrent, s.picasaWebMaxConcurrent}) {
    EXPECT_GE(limit, pvSettings::kMinMaxConcurrent);
    EXPECT_LE(limit, pvSettings::kMaxMaxConcurrent);
  }
}

// Random bytes, and a valid file with random damage: loading never fails or
// crashes, yields numbers in range, and what it yields saves and reads back
// unchanged.
TEST(pvSettingsTest, RandomInputLoadsSavesAndReloadsConsistently) {
  pvTempDir dir;
  pvSettings valid = Unusual(dir.Join("valid.ini"));
  ASSERT_TRUE(SaveSettings(valid));
  // Taken from the record with the awkward texts, so the damage below also hits quoted and escaped
  // values.
  const std::string validText = pvReadFile(valid.settingsPath);
  // Brackets, equals signs, quotes, backslashes, line ends, digits and letters of real key names,
  // plus bytes outside ASCII. Random picks from these form headers and entries far more often than
  // random bytes do.
  const std::string alphabet = "[]=\\\"\n\r\t ,#-+0123456789.eExternalTool_ViewScale\xc3\xa9\xff";

  // With a fixed seed this generator yields the same sequence in each run, so a failing round can
  // be repeated by its number.
  std::mt19937 random(20240611);
  for (int round = 0; round < 150; ++round) {
    std::string text;
    // The three kinds of input take turns, 50 rounds each.
    switch (round % 3) {
      case 0: {  // bytes of any value
        // Lengths run from 0 to 599, so an empty file can come up too.
        text.resize(random() % 600);
        for (char& c : text) c = static_cast<char>(random());
        break;
      }
      case 1: {  // characters the format gives meaning to
        text.resize(random() % 600);
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        break;
      }
      default: {  // a valid file with bytes overwritten, inserted and cut
        text = validText;
        // Edits 0, 3 and 6 overwrite a byte, 1, 4 and 7 insert one, and 2 and 5 cut up to 19
        // bytes; a cut that reaches past the end stops there.
        for (int edit = 0; edit < 8; ++edit) {
          const size_t at = random() % text.size();
          const char c = alphabet[random() % alphabet.size()];
          if (edit % 3 == 0)
            text[at] = c;
          else if (edit % 3 == 1)
            text.insert(at, 1, c);
          else
            text.erase(at, random() % 20);
          // The next edit takes a remainder by the text's size, which must not be zero.
          if (text.empty()) text = "[";
        }
      }
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    bool loaded = false;
    // Taking the result through `loaded` leaves the verdict to the fatal check below, which ends
    // the test instead of only noting a failure.
    pvSettings first = LoadText(dir, text, &loaded);
    ASSERT_TRUE(loaded);
    ExpectInRange(first);
    // Saving what was read and reading it again is a fixed point: the same
    // file comes out (only "Scale" may lose digits, at the first save).
    ASSERT_TRUE(SaveSettings(first));
    const std::string firstText = pvReadFile(first.settingsPath);
    pvSettings second = Defaults();
    second.settingsPath = first.settingsPath;
    ASSERT_TRUE(LoadSettings(&second));
    ExpectInRange(second);
    ASSERT_TRUE(SaveSettings(second));
    // Compares the file texts and not the records, because the first save may shorten the scale:
    // 3.14159265 is written as 3.14159, and from then on it stays the same.
    EXPECT_EQ(firstText, pvReadFile(second.settingsPath));
    // The checks above are partly non-fatal, so failures are collected here. The input is printed
    // with its unprintable bytes escaped, and the loop ends so that later rounds do not bury it.
    if (HasFailure()) {
      ADD_FAILURE() << "input was:\n" << testing::PrintToString(text);
      break;
    }
  }
}

TEST(pvSettingsTest, ChooseSettingsPathPrefersTheProgramFolder) {
  pvTempDir dir;
  pvTempHome home;
  EXPECT_EQ(dir.Join("pictova.ini"), ChooseSettingsPath(dir.Path()));
  // A relative program folder is resolved against the current folder.
  const wxString cwd = wxGetCwd();
  // The current folder belongs to the whole process, hence the way back at the end of the test.
  ASSERT_TRUE(wxSetWorkingDirectory(dir.Path()));
  wxFileName::Mkdir("bin");
  // The result is an absolute path, so it still names the same file after the current folder
  // changes.
  EXPECT_EQ(dir.Join("bin/pictova.ini"), ChooseSettingsPath("bin"));
  wxSetWorkingDirectory(cwd);
}

TEST(pvSettingsTest,
     AnInstalledProgramKeepsItsSettingsInTheConfigFolderEvenWhenItsFolderIsWritable) {
  pvTempDir prefix;
  pvTempHome home;
  wxSetEnv("XDG_CONFIG_HOME", home.Home() + "/.config");
  ASSERT_TRUE(wxFileName::Mkdir(prefix.Join("bin"), 0755, wxPATH_MKDIR_FULL));
  // A build folder or a portable copy: the program folder.
  EXPECT_EQ(prefix.Join("bin/pictova.ini"), ChooseSettingsPath(prefix.Join("bin")));
  // Installed: the decoder sits below the prefix, where the install rules put it.
  ASSERT_TRUE(wxFileName::Mkdir(prefix.Join("libexec/pictova"), 0755, wxPATH_MKDIR_FULL));
  // An empty file with execute permission is enough here; the test does not run it.
  const wxString decoder = prefix.Join("libexec/pictova/pictova-decoder");
  ASSERT_TRUE(wxFile().Create(decoder));
  ASSERT_EQ(0, ::chmod(decoder.fn_str(), 0755));
  // The same call gave the program folder a few lines above. Only the decoder and its folders were
  // added in between, so they alone turn the answer to the configuration folder.
  EXPECT_EQ(home.Home() + "/.config/pictova/pictova.ini", ChooseSettingsPath(prefix.Join("bin")));
}

TEST(pvSettingsTest, ChooseSettingsPathFallsBackToTheConfigFolder) {
  pvTempHome home;
  // A program folder that does not exist cannot hold the file, which forces the choice of the
  // configuration folder.
  const wxString missing = home.Home() + "/no such folder";
  struct Case {
    const char* name;
    const char* xdg;  // nullptr: unset
    wxString want;
  };
  // Only an absolute XDG_CONFIG_HOME counts. A relative or empty one is treated as if it were not
  // set, and .config in the home folder is used.
  const Case cases[] = {
      {"XDG_CONFIG_HOME set", "/tmp/elsewhere", "/tmp/elsewhere/pictova/pictova.ini"},
      {"XDG_CONFIG_HOME unset", nullptr, home.Home() + "/.config/pictova/pictova.ini"},
      {"XDG_CONFIG_HOME relative", "relative", home.Home() + "/.config/pictova/pictova.ini"},
      {"XDG_CONFIG_HOME empty", "", home.Home() + "/.config/pictova/pictova.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the variable to an empty text and removing it are two different states, so the null
    // pointer marks the second.
    if (c.xdg)
      wxSetEnv("XDG_CONFIG_HOME", c.xdg);
    else
      wxUnsetEnv("XDG_CONFIG_HOME");
    EXPECT_EQ(c.want, ChooseSettingsPath(missing));
    // An empty program folder leads to the same place as a missing one.
    EXPECT_EQ(c.want, ChooseSettingsPath(""));
  }
}

TEST(pvSettingsTest, GenerateConfigFileReportsWhatTheWindowShows) {
  pvTempDir dir;
  pvSettings s = Defaults();
  s.settingsPath = dir.Join("pictova.ini");

  bool configPresent = false;
  // No file exists yet, so this call reports `created`, sets the flag and brings the message for
  // the user.
  pvGenerateConfigResult first = GenerateConfigFile(s, &configPresent);
  EXPECT_EQ(pvGenerateConfigResult::created, first.outcome);
  EXPECT_TRUE(configPresent);
  EXPECT_EQ("Config file is generated successfully. It will be imported automatically on startup.",
            first.message);
  EXPECT_EQ("Generate Config File", first.caption);
  EXPECT_TRUE(wxFileName::FileExists(s.settingsPath));

  s.slideShowInterval = 7;
  // The file is there now: the changed interval is written, but the outcome is `rewritten` and
  // both texts stay empty, so there is nothing to show.
  pvGenerateConfigResult again = GenerateConfigFile(s, &configPresent);
  EXPECT_EQ(pvGenerateConfigResult::rewritten, again.outcome);
  EXPECT_TRUE(configPresent);
  EXPECT_EQ("", again.message);
  EXPECT_EQ("", again.statusText);
  EXPECT_NE(std::string::npos, pvReadFile(s.settingsPath).find("Interval=7\n"));

  // A folder that cannot exist: its parent is a file.
  ASSERT_TRUE(pvWriteFile(dir.Join("file"), "x"));
  s.settingsPath = dir.Join("file/sub/pictova.ini");
  // Cleared first, as the earlier calls left it true; a failed attempt must not set it.
  configPresent = false;
  pvGenerateConfigResult failed = GenerateConfigFile(s, &configPresent);
  EXPECT_EQ(pvGenerateConfigResult::failed, failed.outcome);
  EXPECT_FALSE(configPresent);
  // The text names the folder and not the file, and it arrives as status text while the message
  // stays empty.
  EXPECT_EQ(
      "Failed to generate config file. Please check working directory: " + dir.Join("file/sub"),
      failed.statusText);
  EXPECT_EQ("", failed.message);
}

// The .mo catalogue format: a header, two tables of (length, offset) and the
// strings, each ended by a NUL.
std::string MakeCatalogue(const std::vector<std::pair<std::string, std::string>>& sorted) {
  // Appends a number as four bytes, lowest first: 28 becomes 1C 00 00 00.
  auto put = [](std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
  };
  const uint32_t count = static_cast<uint32_t>(sorted.size());
  // The header is seven numbers of 4 bytes, so the first table starts at 28, and each table entry
  // takes 8 bytes. With four entries the second table starts at 28 + 32 = 60 and the strings at 60
  // + 32 = 92.
  const uint32_t originals = 28, translations = originals + 8 * count;
  uint32_t offset = translations + 8 * count;
  std::string head, tables, strings;
  // The mark that opens a .mo file. A reader also learns the byte order from it, so it has to go
  // through `put` like the other numbers.
  put(&head, 0x950412de);
  put(&head, 0);
  put(&head, count);
  put(&head, originals);
  put(&head, translations);
  // A hash table of size zero: the catalogue has none, and a reader searches the sorted originals
  // instead. That is why the caller has to pass the entries in byte order.
  put(&head, 0);
  put(&head, offset);
  std::string originalTable, translationTable;
  for (const auto& entry : sorted) {
    put(&originalTable, entry.first.size());
    // Taken before the string is appended, so it is where the string will start. With four
    // entries, the empty first original lies at 92 and the second at 93, after the closing NUL.
    // The stored length leaves that NUL out.
    put(&originalTable, offset + strings.size());
    strings += entry.first + '\0';
  }
  for (const auto& entry : sorted) {
    put(&translationTable, entry.second.size());
    put(&translationTable, offset + strings.size());
    strings += entry.second + '\0';
  }
  // The offsets were worked out for exactly this order of the parts.
  return head + originalTable + translationTable + strings;
}

// Hands wxWidgets a catalogue kept in memory, so the translation test needs no .mo file on disk.
// It knows one language, "de", and answers a request for any other with a null pointer.
class MemoryCatalogueLoader : public wxTranslationsLoader {
 public:
  explicit MemoryCatalogueLoader(std::string data) : data(std::move(data)) {}
  wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override {
    if (lang != "de") return nullptr;
    // The buffer points into `data` without copying it, so the member has to outlive whatever
    // reads from the buffer.
    return wxMsgCatalog::CreateFromData(
        wxScopedCharBuffer::CreateNonOwned(data.data(), data.size()), domain);
  }
  wxArrayString GetAvailableTranslations(const wxString&) const override {
    return wxArrayString(1, "de");
  }

 private:
  std::string data;
};

TEST(pvSettingsTest, DefaultToolNamesAndMessagesAreTranslated) {
  auto* translations = new wxTranslations;
  // The global object takes ownership, as the translations object does of its loader below, so
  // neither is deleted by hand.
  wxTranslations::Set(translations);
  // The originals are in byte order: the empty text, then '&', 'G' and 't'. The entry for the
  // empty text is the catalogue's header and names the character set of the translations.
  translations->SetLoader(new MemoryCatalogueLoader(MakeCatalogue({
      {"", "Content-Type: text/plain; charset=UTF-8\n"},
      {"&Generate Config File", "&Konfigurationsdatei erzeugen"},
      {"Google Maps", "Google Karten"},
      {"the default viewer", "dem Standardbetrachter"},
  })));
  translations->SetLanguage("de");
  // Has to come before Defaults(), because the tool names are translated at the moment the record
  // is filled.
  ASSERT_TRUE(translations->AddCatalog("pictova"));

  const pvSettings s = Defaults();
  EXPECT_EQ((std::vector<wxString>{"dem Standardbetrachter", "Google Karten"}),
            std::vector<wxString>(s.toolNames.begin(), s.toolNames.end()));
  pvTempDir dir;
  pvSettings saved = s;
  saved.settingsPath = dir.Join("pictova.ini");
  bool configPresent = false;
  // The catalogue holds this text with an ampersand in front, in the original and in the
  // translation. The caption comes without it, so it is removed after translating.
  EXPECT_EQ("Konfigurationsdatei erzeugen", GenerateConfigFile(saved, &configPresent).caption);
  // Deletes the object installed above. Later tests in this process expect the untranslated names
  // again.
  wxTranslations::Set(nullptr);
}

}  // namespace

namespace {

// An installed program (no writable program folder: settings in the user's
// configuration folder) writes its settings at every end; a portable one
// only once its file exists or has been generated.
TEST(pvSettingsTest, AnInstalledProgramSavesAtExitAPortableOneOnlyWithItsFile) {
  pvTempHome home;
  pvTempDir program;
  // Without its file, only the program folder decides: the missing one counts as installed and
  // saves, the existing one as portable and does not. With its file, either kind saves.
  const struct {
    const char* what;
    wxString programDir;
    bool withFile;
    bool saves;
  } cases[] = {
      {"installed, first run", home.Home() + "/no such folder", false, true},
      {"installed, with its file", home.Home() + "/no such folder", true, true},
      {"portable, first run", program.Path(), false, false},
      {"portable, with its file", program.Path(), true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pvSettings probe;
    const wxString path = ChooseSettingsPath(c.programDir);
    // Both installed cases share one path, as do both portable ones, so a file left by an earlier
    // case or run has to go first.
    wxRemoveFile(path);
    if (c.withFile) {
      probe.settingsPath = path;
      ASSERT_TRUE(SaveSettings(probe));
    }
    pvSettings s;
    const bool configPresent = InitSettings(&s, c.programDir);
    // The flag says whether a file was read, and SavesSettingsAtExit needs it along with the
    // record to tell a portable program's first run from a later one.
    EXPECT_EQ(c.withFile, configPresent);
    EXPECT_EQ(c.saves, SavesSettingsAtExit(s, configPresent));
  }
}

// "slideshow 5 once" is for the run: the file keeps the user's interval and
// repeat, until the user sets them in the window.
TEST(pvSettingsTest, ACommandLineSlideShowLeavesTheSavedIntervalAndRepeat) {
  pvTempDir dir;
  pvSettings s = Defaults();
  s.settingsPath = dir.Join("pictova.ini");
  // Neither the default 2 nor the limit 60, so the file shows plainly which value was saved.
  s.slideShowInterval = 9;
  s.slideShowRepeat = true;
  OverrideSlideShowForRun(&s, true, 500, true);
  // The 500 asked for is cut to the upper limit of 60, as a value from the file would be.
  EXPECT_EQ(pvSettings::kMaxInterval, s.slideShowInterval);
  EXPECT_FALSE(s.slideShowRepeat);
  ASSERT_TRUE(SaveSettings(s));
  // LoadText writes the same text back to the same path and loads it over fresh defaults, so the 9
  // below comes from the file and not from `s`.
  pvSettings read = LoadText(dir, pvReadFile(s.settingsPath));
  EXPECT_EQ(9, read.slideShowInterval);
  EXPECT_TRUE(read.slideShowRepeat);

  // Chosen in the window, they are the user's.
  s.fileSlideShowInterval.reset();
  s.fileSlideShowRepeat.reset();
  ASSERT_TRUE(SaveSettings(s));
  read = LoadText(dir, pvReadFile(s.settingsPath));
  EXPECT_EQ(pvSettings::kMaxInterval, read.slideShowInterval);
  EXPECT_FALSE(read.slideShowRepeat);
}

}  // namespace
