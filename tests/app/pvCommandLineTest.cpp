/*
 * Checks how program arguments become command strings of the form "keyword|argument|argument", and
 * how such strings are read back. The CommandLine fixture moves into a temporary folder before
 * each test, because whether an argument names an existing path decides how it is collected. Its
 * Parse helper feeds one shared pvCommandLine, so several calls within a test also check that
 * nothing is left over from the call before. The resulting strings go through SplitCommand to the
 * slide show and extension parsers; the last tests need no folder and use plain TEST.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>

#include "app/pvCommandLine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// Runs each test inside a temporary folder holding a few real files, so
// relative paths resolve against something that exists.
class CommandLine : public testing::Test {
 protected:
  // The old working directory is read before anything can fail: TearDown runs even after a failed
  // ASSERT here and goes back to `saved`.
  void SetUp() override {
    saved = wxGetCwd();
    dir1 = tmp.MakeDir("dir1");
    tmp.MakeDir("dir 3");
    tmp.MakeDir(wxString::FromUTF8("Ünïcødé"));
    ASSERT_TRUE(pvWriteFile(tmp.Join("file.jpg"), "x"));
    ASSERT_TRUE(pvWriteFile(tmp.Join("other file.png"), "x"));
    ASSERT_TRUE(pvWriteFile(tmp.Join(wxString::FromUTF8("Ünïcødé/bild.jpg")), "x"));
    ASSERT_TRUE(wxSetWorkingDirectory(tmp.Path()));
  }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time `tmp` goes away.
  void TearDown() override { wxSetWorkingDirectory(saved); }

  // Returns the commands collected even when parsing fails; `ok`, if given, receives the result of
  // the parse itself.
  wxArrayString Parse(std::initializer_list<const char*> args, bool* ok = nullptr) {
    wxArrayString a;
    for (const char* s : args) a.push_back(wxString::FromUTF8(s));
    const bool result = cmd.Parse(a);
    if (ok) *ok = result;
    return cmd.GetCommands();
  }

  pvTempDir tmp;
  pvCommandLine cmd;
  wxString saved, dir1;
};

TEST_F(CommandLine, NoArgumentsMeansNoCommandsAndShow) {
  bool ok = false;
  EXPECT_TRUE(Parse({}, &ok).empty());
  EXPECT_TRUE(ok);
  EXPECT_EQ(cmd.GetInitState(), pvCommandLine::SHOW);
}

TEST_F(CommandLine, HelpOnlyAsTheFirstArgument) {
  bool ok = true;
  Parse({"-h"}, &ok);
  EXPECT_FALSE(ok);
  Parse({"/?"}, &ok);
  EXPECT_FALSE(ok);
  Parse({"--help"}, &ok);
  EXPECT_FALSE(ok);
  // "show" is taken as the initial state and yields no command, so "-h" is no longer first and
  // ends up behind an empty keyword.
  const wxArrayString c = Parse({"show", "-h"}, &ok);
  EXPECT_TRUE(ok);
  // Collected as an argument of no command: a command without a keyword,
  // which runs nothing.
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0], "|-h");
}

TEST_F(CommandLine, InitStatesInAnyCase) {
  struct Case {
    const char* arg;
    int state;
    bool isState;
  };
  // The order matters: "icon" leaves state 3, so the 0 expected after "locate" shows that a word
  // that is no state resets it. "iconic" shows that the whole word must match.
  for (Case c : {Case{"show", 0, true}, Case{"HIDE", 1, true}, Case{"Full", 2, true},
                 Case{"icon", 3, true}, Case{"locate", 0, false}, Case{"iconic", 0, false}}) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(cmd.ParseInitState(c.arg), c.isState);
    EXPECT_EQ(cmd.GetInitState(), c.state);
  }
  Parse({"HIDE", "file.jpg"});
  EXPECT_EQ(cmd.GetInitState(), pvCommandLine::HIDE);
}

TEST_F(CommandLine, BarePathsBecomeLocateCommandsWithAbsolutePaths) {
  const wxArrayString one = Parse({"file.jpg"});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], "locate|" + tmp.Join("file.jpg"));

  // Two paths give two commands, not one with two arguments, and "." and ".." are resolved:
  // "dir1/../other file.png" ends directly in the temporary folder.
  const wxArrayString two = Parse({"./file.jpg", "dir1/../other file.png"});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], "locate|" + tmp.Join("file.jpg"));
  EXPECT_EQ(two[1], "locate|" + tmp.Join("other file.png"));
}

TEST_F(CommandLine, OddPathsResolveOrAreKeptAsTyped) {
  const wxArrayString c = Parse({"Ünïcødé/bild.jpg", "dir1/", "missing.jpg"});
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0], "locate|" + tmp.Join(wxString::FromUTF8("Ünïcødé/bild.jpg")));
  // A path that does not exist is an argument of the command before it.
  EXPECT_EQ(c[1], "locate|" + dir1 + "|missing.jpg");
}

TEST_F(CommandLine, TildeMeansHome) {
  // The file has to exist in the temporary home, since only an existing path starts a locate
  // command.
  pvTempHome home;
  ASSERT_TRUE(pvWriteFile(home.Home() + "/in home.jpg", "x"));
  const wxArrayString c = Parse({"~/in home.jpg"});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0], "locate|" + home.Home() + "/in home.jpg");
}

TEST_F(CommandLine, SlideShowTakesFoldersAndTheFolderOfFiles) {
  const wxArrayString c = Parse({"slideshow", "5", "once", "dir1", "file.jpg"});
  ASSERT_EQ(c.size(), 1u);
  // A folder is kept, while file.jpg is replaced by the folder it lies in, here the temporary
  // folder itself.
  EXPECT_EQ(c[0], "slideshow|5|once|" + dir1 + "|" + tmp.Path());

  const pvSlideShowRequest r = pvParseSlideShowCommand(pvCommandLine::SplitCommand(c[0]));
  EXPECT_TRUE(r.hasInterval);
  EXPECT_EQ(r.interval, 5);
  EXPECT_TRUE(r.once);
  ASSERT_EQ(r.folders.size(), 2u);
  EXPECT_EQ(r.folders[0], dir1);
  EXPECT_EQ(r.folders[1], tmp.Path());
}

TEST_F(CommandLine, SlideShowTokenTable) {
  struct Case {
    const char* command;
    bool hasInterval;
    long interval;
    bool once;
    size_t folders;
  };
  // Options count only before the first folder. In "slideshow|5a|once", "5a" is no number and so
  // becomes a folder, which makes "once" the second one; an empty token does the same. The number
  // of twenty digits overflows a long: it gives neither an interval nor a folder, and "once" after
  // it still counts.
  for (Case c : {Case{"slideshow", false, 0, false, 0}, Case{"slideshow|once", false, 0, true, 0},
                 Case{"slideshow|+7|x", true, 7, false, 1},
                 Case{"slideshow|99999999999999999999|once", false, 0, true, 0},
                 Case{"slideshow|5a|once", false, 0, false, 2},
                 Case{"slideshow||once", false, 0, false, 2}}) {
    SCOPED_TRACE(c.command);
    const pvSlideShowRequest r = pvParseSlideShowCommand(pvCommandLine::SplitCommand(c.command));
    EXPECT_EQ(r.hasInterval, c.hasInterval);
    // Without an interval the value of `interval` is left open, so it is not compared.
    if (c.hasInterval) {
      EXPECT_EQ(r.interval, c.interval);
    }
    EXPECT_EQ(r.once, c.once);
    EXPECT_EQ(r.folders.size(), c.folders);
  }
}

TEST_F(CommandLine, KeywordsInOtherCaseAreCollectedAndAPathAfterThemStartsALocate) {
  // Keywords are case sensitive, unlike the initial states: "LOCATE" stands as a command without
  // arguments and the path opens its own, whereas the lower case "locate" and its path make a
  // single command.
  const wxArrayString c = Parse({"LOCATE", "file.jpg", "reg", "all", "locate", "file.jpg"});
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], "LOCATE");
  EXPECT_EQ(c[1], "locate|" + tmp.Join("file.jpg"));
  EXPECT_EQ(c[2], "reg|all");
  EXPECT_EQ(c[3], "locate|" + tmp.Join("file.jpg"));
}

TEST_F(CommandLine, SplitKeepsEmptyTokens) {
  // Two separators in a row and one at the end each leave an empty token: "locate", "", "x", "".
  const wxArrayString t = pvCommandLine::SplitCommand("locate||x|");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[1], "");
  EXPECT_EQ(t[3], "");
}

TEST(Extensions, RegAndUnregChooseSupportedOnesAsTyped) {
  wxArrayString supported;
  for (const char* e : {"bmp", "jpg", "jpeg", "png"}) supported.push_back(e);
  auto choose = [&](const char* command) {
    return pvChooseExtensions(pvCommandLine::SplitCommand(command), supported);
  };
  EXPECT_EQ(choose("reg|all").size(), 4u);
  EXPECT_TRUE(choose("reg").empty());
  EXPECT_TRUE(choose("reg|xyz").empty());
  // Matching ignores case but the result keeps the spelling typed, so "BMP" stays in capitals; the
  // unsupported "xyz" is dropped without spoiling the rest.
  const wxArrayString some = choose("reg|BMP|xyz|jpg");
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0], "BMP");
  EXPECT_EQ(some[1], "jpg");
  EXPECT_EQ(choose("reg|all|bmp").size(), 1u);  // "all" only alone
}

TEST(Usage, TextStartsWithTheVersionAndListsSevenExamples) {
  const wxString text = pvCommandLine::UsageText();
  EXPECT_TRUE(text.StartsWith("Version: 1.7pre [178]\n"));
  // The fragments include their tabs and line ends, so a changed layout fails here as well as a
  // changed wording.
  EXPECT_NE(text.Find("\tinit_state = show | hide | full | icon\n"), wxNOT_FOUND);
  EXPECT_NE(text.Find("> pictova full slideshow 5 dir1 dir_2 \"dir 3\"\n"), wxNOT_FOUND);
  EXPECT_NE(text.Find("example 7: unassociate all supported type, and avoid flashing window\n"),
            wxNOT_FOUND);
  // The batch rescale without a window is the one command of its own line.
  EXPECT_NE(text.Find("\tpictova rescale --size WxH"), wxNOT_FOUND);
}

}  // namespace
