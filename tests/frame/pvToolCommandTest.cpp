// External tools: the placeholders, the arguments they make, and what
// really starts — a program that records its arguments, never a shell.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/pvPathBytes.h"
#include "frame/pvToolCommand.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// The default path contains a space, so a test that uses it also shows whether a value gets split
// into two arguments. The coordinates keep the values a new context has.
pvToolContext Context(const wxString& path = "/p/a b.jpg", const wxString& folder = "/p") {
  pvToolContext context;
  context.path = path;
  context.folder = folder;
  return context;
}

TEST(ToolCommandTest, PlaceholdersAreReplacedInsideEachWordAndNowhereElse) {
  pvToolContext gps = Context();
  gps.latitude = 48.858222;
  gps.longitude = -2.2945;
  // The template is split into words first and filled in afterwards, which is why the path with a
  // space stays one word even unquoted. The two letters of a coordinate must share their case, so
  // %La stays as typed, as do %% and other unknown pairs. %Fa is %F followed by a plain a.
  // Coordinates get six decimals.
  const struct {
    const char* args;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"--plain   words", {"--plain", "words"}},
      {"%f", {"/p/a b.jpg"}},
      {"%F --in=%D", {"/p/a b.jpg", "--in=/p"}},
      {"'%f' \"%d\"/x", {"/p/a b.jpg", "/p/x"}},
      {"%la,%LO %LA %lo", {"48.858222,-2.294500", "48.858222", "-2.294500"}},
      {"100% %% %x %Fa", {"100%", "%%", "%x", "/p/a b.jpga"}},
      {"%La %lA", {"%La", "%lA"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const pvToolCommand tool("viewer", c.args, gps);
    ASSERT_TRUE(tool.IsReady()) << tool.GetProblem();
    EXPECT_EQ(pvToolCommand::Kind::Program, tool.GetKind());
    // The program's own name comes first, as argv expects, so an empty template still gives one
    // element.
    std::vector<std::string> expected{"viewer"};
    expected.insert(expected.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(expected, tool.GetArgv());
  }
}

TEST(ToolCommandTest, AValuePutInIsNeverSearchedForPlaceholdersAgain) {
  // The path and folder contain placeholder text themselves. A second pass would expand %d inside
  // the file name, and %la would demand a coordinate this context lacks.
  const pvToolCommand tool("viewer", "%f %d", Context("/x/100%d %la.jpg", "/x/%f"));
  EXPECT_EQ((std::vector<std::string>{"viewer", "/x/100%d %la.jpg", "/x/%f"}), tool.GetArgv());
  EXPECT_TRUE(tool.IsReady()) << "no coordinate was asked for by the template";
}

TEST(ToolCommandTest, CoordinatesAreSignedDegreesWithAPointInAnyLocale) {
  pvToolContext south = Context();
  south.latitude = -33.856784;
  south.longitude = 151.215297;
  const pvToolCommand map("open", "https://maps.example/?ie=UTF8&ll=%LA,%LO", south);
  ASSERT_TRUE(map.IsReady());
  // The program name "open" selects this kind, where the filled-in template is a single document
  // to open rather than an argument list.
  EXPECT_EQ(pvToolCommand::Kind::Open, map.GetKind());
  EXPECT_EQ("https://maps.example/?ie=UTF8&ll=-33.856784,151.215297", map.GetDocument());

  // What counts is which coordinates the template asks for. A missing longitude does not matter to
  // a template with %LA alone, and a template without either is ready with none.
  const struct {
    const char* args;
    double latitude, longitude;
    bool ready;
  } cases[] = {
      {"ll=%LA,%LO", pvNoLatitude, pvNoLongitude, false},
      {"ll=%LA", pvNoLatitude, 10.0, false},
      {"ll=%LO", 10.0, pvNoLongitude, false},
      {"ll=%LA", 10.0, pvNoLongitude, true},
      {"%F", pvNoLatitude, pvNoLongitude, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    pvToolContext context = Context();
    context.latitude = c.latitude;
    context.longitude = c.longitude;
    const pvToolCommand tool("open", c.args, context);
    EXPECT_EQ(c.ready, tool.IsReady());
    if (!c.ready) {
      EXPECT_EQ("File doesn't contain latitude/longitude data...", tool.GetProblem());
    }
  }
}

TEST(ToolCommandTest, ATemplateThatCannotBeSplitIsRefusedWithItsReason) {
  const pvToolCommand tool("viewer", "--title 'unclosed %f", Context());
  EXPECT_FALSE(tool.IsReady());
  EXPECT_TRUE(tool.GetProblem().StartsWith("The arguments of viewer cannot be read: "))
      << tool.GetProblem();
  // The text names the program, followed by the reason for the failed split.
  wxString error;
  // Launch refuses a command that is not ready and hands on the same message, so a caller may skip
  // IsReady and still get the reason.
  EXPECT_FALSE(tool.Launch("pictova.desktop", error));
  EXPECT_EQ(tool.GetProblem(), error);
}

// Waits for `path` to appear (the tool runs on its own), up to 10 s.
bool WaitForFile(const std::string& path) {
  struct stat info;
  // 200 rounds of 50 ms make the 10 seconds.
  for (int i = 0; i < 200; ++i) {
    // An empty file does not count as arrived.
    if (::stat(path.c_str(), &info) == 0 && info.st_size > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(ToolCommandTest, HostilePictureNamesReachTheToolAsOneArgumentAndRunNothing) {
  pvTempDir dir;
  // The script writes to a temporary name and moves it into place when done, so a waiting test
  // never reads half a list.
  const wxString recorder = dir.Join("record-args");
  // Each argument on a line of its own, then a line that marks the end.
  ASSERT_TRUE(pvWriteFile(recorder,
                          "#!/bin/sh\nout=\"$(dirname \"$0\")/args\"\n"
                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                          "echo END >> \"$out.tmp\"\nmv \"$out.tmp\" \"$out\"\n"));
  // Without the execute bits the script could not be started as a program.
  ASSERT_EQ(0, chmod(pvPathBytes(recorder).c_str(), 0755));
  const std::string args = pvPathBytes(dir.Join("args"));
  // The file that "touch x" from the names below would create if a shell ran it in this folder.
  const std::string witness = pvPathBytes(dir.Join("x"));
  const char* names[] = {"a;touch x.jpg",     "$(touch x).jpg", "`touch x`.jpg",
                         "a' 'b\" $HOME.jpg", "--help.jpg",     "caf\xe9 \xff.jpg"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Joined as bytes because the last name is not valid UTF-8. Going through text could change
    // it, and the comparison below would then look for another file.
    const wxString picture = pvPathFromBytes(pvPathBytes(dir.Join("")) + name);
    ASSERT_TRUE(pvWriteFile(picture, "not read by the tool"));
    // Removes the previous round's result; otherwise WaitForFile would return at once with the old
    // arguments.
    unlink(args.c_str());
    const pvToolCommand tool(recorder, "--open %F", Context(picture, dir.Path()));
    wxString error;
    ASSERT_TRUE(tool.Launch("pictova.desktop", error)) << error;
    ASSERT_TRUE(WaitForFile(args));
    // Exactly two arguments, then the end mark. A path split at a space or a quote would add
    // lines. The name that looks like an option arrives behind its folder, so it does not start
    // with a dash.
    EXPECT_EQ("--open\n" + pvPathBytes(picture) + "\nEND\n", pvReadFile(pvPathFromBytes(args)));
    struct stat info;
    EXPECT_NE(0, ::stat(witness.c_str(), &info)) << "a command in the name was run";
    EXPECT_NE(0, ::stat((pvPathBytes(dir.Join("")) + "touch").c_str(), &info));
  }
}

TEST(ToolCommandTest, AMissingProgramSaysSo) {
  const pvToolCommand tool("/no/such/viewer", "%F", Context());
  // Being ready concerns the template only; whether the program exists is found out by Launch.
  ASSERT_TRUE(tool.IsReady());
  wxString error;
  EXPECT_FALSE(tool.Launch("pictova.desktop", error));
  EXPECT_TRUE(error.StartsWith("Cannot start /no/such/viewer: ")) << error;

  // A bare name has to be searched for, unlike the absolute path above, and must fail with the
  // same kind of message.
  const pvToolCommand unknown("no-such-viewer-anywhere", "%F", Context());
  EXPECT_FALSE(unknown.Launch("pictova.desktop", error));
  EXPECT_TRUE(error.StartsWith("Cannot start no-such-viewer-anywhere: ")) << error;
}

}  // namespace
