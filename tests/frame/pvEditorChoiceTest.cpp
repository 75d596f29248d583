// "External Editor": which application the desktop's recommendations make
// the editor, and that the real launcher opens that one, not the viewer.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/pvPathBytes.h"
#include "frame/pvDesktopLauncher.h"
#include "frame/pvEditorChoice.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// The default name and empty keywords give no hint of editing, so a candidate built from two
// arguments can only be picked for its categories.
pvEditorCandidate Entry(const std::string& id, const std::string& categories,
                        const std::string& name = "App", const std::string& keywords = "") {
  pvEditorCandidate candidate;
  candidate.id = id;
  candidate.name = name;
  candidate.categories = categories;
  candidate.keywords = keywords;
  return candidate;
}

}  // namespace

// Each expected value is an index into that case's recommended list, or -1 when nothing in it
// qualifies. With {own, paint} and viewer.desktop as the default, own drops out by its id and
// paint at index 1 is the answer.
TEST(pvEditorChoiceTest, TheFirstDeclaredEditorThatIsNeitherThisProgramNorTheDefault) {
  const pvEditorCandidate viewer = Entry("viewer.desktop", "Graphics;2DGraphics;Viewer;", "Viewer");
  const pvEditorCandidate paint = Entry("paint.desktop", "Graphics;2DGraphics;RasterGraphics;");
  const pvEditorCandidate draw = Entry("draw.desktop", "Graphics;VectorGraphics;");
  const pvEditorCandidate browser = Entry("browser.desktop", "Network;WebBrowser;", "Browser");
  // Utility alone does not mark a graphics editor, so this candidate and the next can only win
  // through their name or keywords.
  const pvEditorCandidate worded = Entry("tool.desktop", "Utility;", "Photo Editor");
  const pvEditorCandidate keyworded = Entry("shop.desktop", "Utility;", "Shop", "retouch;edit;");
  // It carries the same RasterGraphics category as paint, so only the comparison with the
  // program's own id can rule it out.
  const pvEditorCandidate own = Entry("pictova.desktop", "Graphics;RasterGraphics;", "Pictova");
  const struct {
    const char* what;
    std::vector<pvEditorCandidate> recommended;
    std::string defaultId;
    int expected;
  } cases[] = {
      {"the default viewer comes first", {viewer, paint}, "viewer.desktop", 1},
      {"the default is an editor itself", {paint, draw}, "paint.desktop", 1},
      {"this program is passed over", {own, paint}, "viewer.desktop", 1},
      {"a viewer that is not the default", {viewer, draw}, "", 1},
      {"not a graphics program", {browser, viewer}, "", -1},
      {"the name says it edits", {browser, worded}, "", 1},
      {"a keyword says it edits", {viewer, keyworded}, "", 1},
      {"only the default and this program", {paint, own}, "paint.desktop", -1},
      {"nothing recommended", {}, "viewer.desktop", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, pvChooseEditor(c.recommended, "pictova.desktop", c.defaultId)) << c.what;
}

// The desktop's own records in a temporary home: a default viewer and this
// program for JPEG, with `editor` too unless null. Each entry records that
// it started in "started".
class pvEditorLaunchTest : public testing::Test {
 protected:
  // Has to run before anything else in a test: it fills the folders the launcher searches and sets
  // the picture path. A null editor leaves paint.desktop out of both the entries and the type
  // index.
  void Prepare(const char* editor) {
    // The system's applications stay out; its type database is needed.
    ASSERT_EQ(0, ::symlink("/usr/share/mime", pvPathBytes(system.Join("mime")).c_str()));
    wxSetEnv("XDG_DATA_DIRS", system.Path());
    const wxString apps = home.DataHome() + "/applications";
    ASSERT_TRUE(wxFileName::Mkdir(apps, 0700, wxPATH_MKDIR_FULL));
    const wxString recorder = home.Home() + "/record";
    // The script writes its first argument to a temporary name and then renames it. Started()
    // waits only for the file to exist, so writing it directly could let an empty file be read.
    ASSERT_TRUE(pvWriteFile(recorder,
                            "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/started.tmp\"\n"
                            "mv \"$(dirname \"$0\")/started.tmp\" "
                            "\"$(dirname \"$0\")/started\"\n"));
    ASSERT_EQ(0, chmod(pvPathBytes(recorder).c_str(), 0755));
    // The name doubles as the script's first argument, ahead of the picture: "Paint" gives "record
    // Paint <picture>", which records Paint. It is not quoted in Exec, so it must be a single
    // word.
    auto entry = [&](const char* id, const char* name, const char* categories) {
      ASSERT_TRUE(pvWriteFile(apps + "/" + id,
                              std::string("[Desktop Entry]\nType=Application\nName=") + name +
                                  "\nExec=" + pvPathBytes(recorder) + " " + name +
                                  " %f\nMimeType=image/jpeg;\nCategories=" + categories + "\n"));
    };
    entry("viewer.desktop", "Viewer", "Graphics;2DGraphics;Viewer;");
    entry("pictova.desktop", "Pictova", "Graphics;2DGraphics;RasterGraphics;Viewer;");
    // The editor is also listed last in the index below, so a launcher that simply took the first
    // recommendation would start Viewer and be caught.
    if (editor) entry("paint.desktop", editor, "Graphics;2DGraphics;RasterGraphics;");
    // The index the desktop keeps of which entry opens which type.
    ASSERT_TRUE(
        pvWriteFile(apps + "/mimeinfo.cache",
                    std::string("[MIME Cache]\nimage/jpeg=viewer.desktop;pictova.desktop;") +
                        (editor ? "paint.desktop;" : "") + "\n"));
    ASSERT_TRUE(pvWriteFile(home.ConfigHome() + "/mimeapps.list",
                            "[Default Applications]\nimage/jpeg=viewer.desktop\n"));
    picture = home.Home() + "/photo.jpg";
    // Just the opening markers of a JPEG; the recording script never opens the picture, so it need
    // not decode.
    ASSERT_TRUE(pvWriteFile(picture, std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF"));
  }
  // What started, once something has.
  std::string Started() {
    const std::string started = pvPathBytes(home.Home() + "/started");
    struct stat info;
    // The launched program runs as a separate process, so its record may appear late. The wait
    // ends after 200 pauses of 50 ms, about ten seconds.
    for (int i = 0; i < 200 && ::stat(started.c_str(), &info) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return pvReadFile(pvPathFromBytes(started));
  }

  // The test framework builds a new fixture for each test, so a record left by one launch is not
  // found by the next.
  pvTempHome home;
  pvTempDir system;
  wxString picture;
};

TEST_F(pvEditorLaunchTest, TheEditorStartsNotTheDefaultViewer) {
  Prepare("Paint");
  wxString error;
  ASSERT_TRUE(pvDesktopLauncher::Edit(picture, "pictova.desktop", error)) << error;
  // The newline comes from the script's echo. Any of the three entries would leave its own name
  // here, so a wrong choice shows up as that name.
  EXPECT_EQ("Paint\n", Started());
}

TEST_F(pvEditorLaunchTest, WithoutAnEditorTheMessageSaysSo) {
  Prepare(nullptr);
  wxString error;
  // Viewer and Pictova are still registered for JPEG, but one is the default and the other is the
  // id passed in, so no candidate remains.
  EXPECT_FALSE(pvDesktopLauncher::Edit(picture, "pictova.desktop", error));
  EXPECT_EQ(wxString::Format("No application to edit %s is known.", picture), error);
}
