/*
 * Checks the tool bar arithmetic, the About texts and the expansion of dropped folders without
 * creating a window. The first two are tables of inputs and expected results. The last builds real
 * files in a temporary folder and compares the returned paths relative to it, so the folder's own
 * location does not matter.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <string>
#include <vector>

#include "frame/pvAboutText.h"
#include "frame/pvDroppedFiles.h"
#include "frame/pvToolBarSize.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

wxArrayString Array(std::initializer_list<wxString> items) {
  wxArrayString out;
  for (const wxString& s : items) out.push_back(s);
  return out;
}

std::vector<std::string> Names(const wxArrayString& paths, const wxString& base) {
  std::vector<std::string> out;
  for (const wxString& p : paths) {
    wxString rel = p;
    // StartsWith writes the remainder only on a match, so a path outside base stays whole and
    // shows up in the comparison.
    rel.StartsWith(base + "/", &rel);
    out.push_back(Utf8(rel));
  }
  return out;
}

}  // namespace

TEST(pvToolBarSizeTest, RequiredWidthCountsTwentyEightToolsAndNineSeparators) {
  // Each tool takes its bitmap plus the extra width: 28 * (20 + 10) + 9 * 7 = 903.
  EXPECT_EQ(28 * 30 + 9 * 7, pvToolBarWidthFor(20, 10, 7));
  EXPECT_EQ(28 * 41 + 9 * 5, pvToolBarWidthFor(32, 9, 5));
}

// The result is 2 below the largest even n from 20 to 32 whose bar fits, or 16 when not even 20
// fits. Width 1000 holds n = 22 (959) but not 24 (1015), giving 20. With 9 and 5, n = 24 needs 28
// * 33 + 45 = 969, so 968 gives 20 and 969 gives 22.
TEST(pvToolBarSizeTest, BitmapSizeFollowsTheWidthAtEachThreshold) {
  struct Case {
    int width, extra, separation, expected;
  };
  // With the fallback widths (0 given: 10 and 7) the thresholds lie at
  // 903 (n = 20), 959, 1015, 1071, 1127, 1183 and 1239 (n = 32).
  const Case cases[] = {
      {0, 0, 0, 16},
      {902, 0, 0, 16},
      {903, 0, 0, 18},
      {958, 0, 0, 18},
      {959, 0, 0, 20},
      {1000, 0, 0, 20},
      {1015, 0, 0, 22},
      {1071, 0, 0, 24},
      {1127, 0, 0, 26},
      {1183, 0, 0, 28},
      {1238, 0, 0, 28},
      {1239, 0, 0, 30},
      {5000, 0, 0, 30},
      {-5, 0, 0, 16},
      {1000, 10, 7, 20},
      // Measured widths of a compact theme: a tool is its bitmap plus 9.
      {1000, 9, 5, 22},
      {968, 9, 5, 20},
      {969, 9, 5, 22},
      {1193, 9, 5, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.extra << " " << c.separation);
    EXPECT_EQ(c.expected, pvChooseToolBitmapSize(c.width, c.extra, c.separation));
  }
}

TEST(pvAboutTextTest, VersionLineCarriesTheRevision) {
  EXPECT_EQ("Version: 1.7pre [178]", Utf8(pvVersionLine()));
}

TEST(pvAboutTextTest, TranslatorNameDropsTheMailAddress) {
  // Blanks around the name go but those inside it stay; an address alone leaves an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"Jane Roe <jane@example.org>", "Jane Roe"},
      {"Jane Roe<jane@example.org>", "Jane Roe"},
      {"  Jane  Q. Roe   <jane@example.org>", "Jane  Q. Roe"},
      {"Jane Roe", "Jane Roe"},
      {"Jane", "Jane"},
      {"<jane@example.org>", ""},
      {"", ""},
      {"FULL NAME <EMAIL@ADDRESS>", "FULL NAME"},
      {"J\xc3\xbcrgen M\xc3\xbcller <j@example.org>", "J\xc3\xbcrgen M\xc3\xbcller"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // FromUTF8 is needed for the last case, as a plain conversion from char depends on the locale.
    EXPECT_EQ(c.second, Utf8(pvTranslatorName(wxString::FromUTF8(c.first))));
  }
}

class pvDroppedFilesTest : public testing::Test {
 protected:
  // Creates the missing parent folders too. The content is a mere "x", so files count as pictures
  // here by name, not by what they hold.
  wxString Make(const wxString& name) {
    const wxString path = dir.Join(name);
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(pvWriteFile(path, "x"));
    return path;
  }
  pvTempDir dir;
};

TEST_F(pvDroppedFilesTest, FolderBecomesItsPicturesInAscendingOrderInItsPlace) {
  Make("pics/b.jpg");
  Make("pics/A.PNG");
  Make("pics/notes.txt");
  Make("pics/sub/c.jpg");
  Make("pics/sub/deeper/a.bmp");
  Make("pics/.hidden/h.jpg");
  Make("pics/.dot.gif");
  const wxString loose = Make("loose.txt");
  const wxString first = Make("first.jpg");

  const wxArrayString dropped = pvExpandDroppedFiles(Array({first, dir.Join("pics"), loose}));
  const std::vector<std::string> expected = {
      "first.jpg",  "pics/.dot.gif",  "pics/.hidden/h.jpg",    "pics/A.PNG",
      "pics/b.jpg", "pics/sub/c.jpg", "pics/sub/deeper/a.bmp", "loose.txt",
  };
  EXPECT_EQ(expected, Names(dropped, dir.Path()));
}

TEST_F(pvDroppedFilesTest, FolderWithoutPicturesYieldsNothingAndMissingEntriesStay) {
  Make("empty/readme.txt");
  wxFileName::Mkdir(dir.Join("empty/sub"), 0755, wxPATH_MKDIR_FULL);
  // Never created on disk; the path must come back unchanged.
  const wxString gone = dir.Join("gone.jpg");

  EXPECT_TRUE(pvExpandDroppedFiles(Array({dir.Join("empty")})).empty());
  EXPECT_TRUE(pvExpandDroppedFiles(wxArrayString()).empty());
  const wxArrayString dropped = pvExpandDroppedFiles(Array({dir.Join("empty"), gone}));
  ASSERT_EQ(1u, dropped.size());
  EXPECT_EQ(gone, dropped[0]);
}

TEST_F(pvDroppedFilesTest, FolderDroppedTwiceIsExpandedTwice) {
  Make("pics/a.jpg");
  Make("pics/b.jpg");
  // The trailing slash makes the two paths differ in spelling only. Duplicates are kept, so 2 + 2
  // pictures come back.
  const wxArrayString dropped = pvExpandDroppedFiles(Array({dir.Join("pics"), dir.Join("pics/")}));
  EXPECT_EQ(4u, dropped.size());
}
