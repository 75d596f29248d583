/*
 * Pins down which typed names are accepted for a rename or a new folder, how destination paths are
 * built from them, and what the rename itself does on a real disk. The three steps are tested
 * apart: the name checks and the path builders work on strings alone, while the rename tests use
 * files in a temporary folder of their own. File contents serve as identity, so a test can tell
 * which file ended up under a name.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <unistd.h>

#include "frame/pvRenameRules.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

TEST(pvRenameRulesTest, NewNamesAreUsedAsTypedButNeverAsPaths) {
  struct Case {
    const char* name;
    pvNameProblem expected;
  };
  // Only a name that is exactly one or two dots is refused for its dots; three dots or a leading
  // dot is an ordinary name. The separator check wins over the dots, so "../b.jpg" reports
  // separator. Outer spaces are accepted here, but a name of nothing else is blank.
  const Case cases[] = {
      {"b.jpg", pvNameProblem::none},
      {" b.jpg ", pvNameProblem::none},
      {"a..b.jpg", pvNameProblem::none},
      {".hidden", pvNameProblem::none},
      {"...", pvNameProblem::none},
      {"", pvNameProblem::blank},
      {"   ", pvNameProblem::blank},
      {"sub/b.jpg", pvNameProblem::separator},
      {"/etc/passwd", pvNameProblem::separator},
      {"../b.jpg", pvNameProblem::separator},
      {"b/", pvNameProblem::separator},
      {".", pvNameProblem::dots},
      {"..", pvNameProblem::dots},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, pvCheckNewName(wxString::FromUTF8(c.name)));
  }
}

TEST(pvRenameRulesTest, NewFolderNamesAreTrimmedAndMayNotClimb) {
  struct Case {
    const char* name;
    pvNameProblem expected;
  };
  // Stricter than the rename rule: two dots in a row are refused anywhere, so "a..b" fails here
  // while "a..b.jpg" passes above. Trimming comes first, which is why " .. " counts as dots and a
  // space with a tab as blank.
  const Case cases[] = {
      {"Holiday", pvNameProblem::none},
      {"  Holiday 2024 ", pvNameProblem::none},
      {"\xc3\x9c"
       "bersicht",
       pvNameProblem::none},
      {"", pvNameProblem::blank},
      {" \t ", pvNameProblem::blank},
      {"a/b", pvNameProblem::separator},
      {"/", pvNameProblem::separator},
      {"..", pvNameProblem::dots},
      {" .. ", pvNameProblem::dots},
      {"a..b", pvNameProblem::dots},
      {".", pvNameProblem::dots},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, pvCheckNewDirectoryName(wxString::FromUTF8(c.name)));
  }
}

TEST(pvRenameRulesTest, DestinationsStayInTheSameFolder) {
  EXPECT_EQ("/p/q/new.jpg", Utf8(pvSiblingPath("/p/q/old.jpg", "new.jpg")));
  // A trailing slash does not change what is renamed: the last named part is replaced, not a child
  // added inside it.
  EXPECT_EQ("/p/new", Utf8(pvSiblingPath("/p/q/", "new")));
  EXPECT_EQ("/p/new", Utf8(pvSiblingPath("/p/q", "new")));
  EXPECT_EQ("/new", Utf8(pvSiblingPath("/q", "new")));

  // The flag tells whether the first path is a file. If so, the new folder goes beside it,
  // otherwise inside it. The name is trimmed again here, and the root must not yield a double
  // slash.
  EXPECT_EQ("/p/q/N", Utf8(pvNewDirectoryPath("/p/q", false, "N")));
  EXPECT_EQ("/p/q/N", Utf8(pvNewDirectoryPath("/p/q/", false, " N ")));
  EXPECT_EQ("/p/N", Utf8(pvNewDirectoryPath("/p/a.jpg", true, "N")));
  EXPECT_EQ("/N", Utf8(pvNewDirectoryPath("/", false, "N")));
  // Without a starting path there is no destination, rather than one relative to the working
  // directory.
  EXPECT_EQ("", Utf8(pvNewDirectoryPath("", false, "N")));
}

TEST(pvRenameRulesTest, RenameNeverReplacesUnlessAllowed) {
  pvTempDir dir;
  const wxString a = dir.Join("a.jpg"), b = dir.Join("b.jpg"), c = dir.Join("c.jpg");
  ASSERT_TRUE(pvWriteFile(a, "A"));
  ASSERT_TRUE(pvWriteFile(b, "B"));

  // The refusal must come before anything is moved, so both contents are compared afterwards.
  EXPECT_EQ(pvRenameResult::exists, pvRenamePath(a, b, false));
  EXPECT_EQ("A", pvReadFile(a));
  EXPECT_EQ("B", pvReadFile(b));

  EXPECT_EQ(pvRenameResult::done, pvRenamePath(a, c, false));
  EXPECT_FALSE(pvPathExists(a));
  EXPECT_EQ("A", pvReadFile(c));

  // With replacement allowed, the old content B is gone and b holds what was first written to a.
  EXPECT_EQ(pvRenameResult::done, pvRenamePath(c, b, true));
  EXPECT_FALSE(pvPathExists(c));
  EXPECT_EQ("A", pvReadFile(b));

  EXPECT_EQ(pvRenameResult::failed, pvRenamePath(dir.Join("missing"), c, false));
  EXPECT_FALSE(pvPathExists(c));
}

TEST(pvRenameRulesTest, AFileNeverReplacesAFolderNorAFolderAFullOne) {
  pvTempDir dir;
  const wxString file = dir.Join("f.jpg");
  const wxString full = dir.MakeDir("full");
  const wxString other = dir.MakeDir("other");
  ASSERT_TRUE(pvWriteFile(file, "F"));
  ASSERT_TRUE(pvWriteFile(full + "/inside.jpg", "I"));

  // Permission to replace does not help in these three cases. A file and a folder cannot take each
  // other's place, and a folder that holds something is not overwritten by another.
  EXPECT_EQ(pvRenameResult::failed, pvRenamePath(file, full, true));
  EXPECT_EQ(pvRenameResult::failed, pvRenamePath(other, full, true));
  EXPECT_EQ(pvRenameResult::failed, pvRenamePath(full, file, true));
  EXPECT_EQ("F", pvReadFile(file));
  EXPECT_EQ("I", pvReadFile(full + "/inside.jpg"));
  EXPECT_TRUE(wxFileName::DirExists(other));

  // A folder moves under a new name like a file does.
  EXPECT_EQ(pvRenameResult::done, pvRenamePath(full, dir.Join("renamed"), false));
  EXPECT_EQ("I", pvReadFile(dir.Join("renamed/inside.jpg")));
}

TEST(pvRenameRulesTest, ExistenceCountsDanglingLinks) {
  pvTempDir dir;
  const wxString link = dir.Join("dangling");
  // The link points at a name that does not exist, so a check that follows links would report
  // nothing there. The link itself still occupies the name.
  ASSERT_EQ(0, symlink("nowhere", link.utf8_str()));
  EXPECT_TRUE(pvPathExists(link));
  EXPECT_FALSE(pvPathExists(dir.Join("nothing")));
  EXPECT_FALSE(pvPathExists(wxString()));

  const wxString file = dir.Join("f.jpg");
  ASSERT_TRUE(pvWriteFile(file, "F"));
  // The same rule seen from the rename: a dangling link is a taken name and is not silently
  // replaced.
  EXPECT_EQ(pvRenameResult::exists, pvRenamePath(file, link, false));
  EXPECT_EQ("F", pvReadFile(file));
}
