/*
 * Checks the test helpers themselves, since other tests lean on them. Pictures are written, loaded
 * back through FreeImage and probed once per quadrant; archives are written and read back as text
 * through wxFileSystem locations. The remaining tests use inner scopes, so that the destructors of
 * pvTempHome and pvTempDir have run before their effects are checked.
 */
#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/fs_filter.h>
#include "engine/pvFreeImage.h"

#include <memory>

#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

std::string ReadThroughFileSystem(const wxString& location) {
  // wxFileSystem keeps one handler list for the whole process, so the static initialiser adds
  // these two on the first call and never again.
  static bool registered = [] {
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxFileSystem::AddHandler(new wxFilterFSHandler);
    return true;
  }();
  (void)registered;
  wxFileSystem fs;
  std::unique_ptr<wxFSFile> file(fs.OpenFile(location, wxFS_READ | wxFS_SEEKABLE));
  if (!file) return "<missing>";
  std::string out;
  char buf[4096];
  wxInputStream* in = file->GetStream();
  while (in->Read(buf, sizeof buf).LastRead() > 0) out.append(buf, in->LastRead());
  return out;
}

TEST(Fixtures, PictureQuadrantsSurviveALosslessRoundTrip) {
  pvTempDir dir;
  const wxString path = dir.Join("quadrants.png");
  ASSERT_TRUE(pvWritePicture(path, 64, 48));
  FIBITMAP* dib = FreeImage_Load(FIF_PNG, path.utf8_str());
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(dib), 64u);
  EXPECT_EQ(FreeImage_GetHeight(dib), 48u);
  struct Probe {
    int x, y;
  };
  for (Probe p : {Probe{2, 2}, Probe{60, 2}, Probe{2, 45}, Probe{60, 45}}) {
    RGBQUAD px;
    // FreeImage counts rows from the bottom while the probes count from the top: in a picture 48
    // high, y = 2 is read from row 45. Without the turn, red and blue would swap places.
    ASSERT_TRUE(FreeImage_GetPixelColor(dib, p.x, 47 - p.y, &px));
    const unsigned long want = pvPictureQuadrantColour(p.x, p.y, 64, 48);
    EXPECT_NEAR(px.rgbRed, (want >> 16) & 0xff, 16) << p.x << "," << p.y;
    EXPECT_NEAR(px.rgbGreen, (want >> 8) & 0xff, 16) << p.x << "," << p.y;
    EXPECT_NEAR(px.rgbBlue, want & 0xff, 16) << p.x << "," << p.y;
  }
  FreeImage_Unload(dib);
}

TEST(Fixtures, ArchivesOpenThroughTheVirtualFileSystem) {
  pvTempDir dir;
  const std::vector<pvArchiveEntry> entries = {
      {"sub/", ""}, {"sub/a b.txt", "hello"}, {"top.txt", "x"}};
  ASSERT_TRUE(pvWriteZip(dir.Join("t.zip"), entries));
  ASSERT_TRUE(pvWriteTar(dir.Join("t.tar"), entries));
  ASSERT_TRUE(pvWriteTarGz(dir.Join("t.tar.gz"), entries));
  ASSERT_TRUE(pvWriteGzip(dir.Join("one.txt.gz"), "gzipped"));

  const wxString zip = wxFileSystem::FileNameToURL(dir.Join("t.zip"));
  const wxString tar = wxFileSystem::FileNameToURL(dir.Join("t.tar"));
  const wxString tgz = wxFileSystem::FileNameToURL(dir.Join("t.tar.gz"));
  EXPECT_EQ(ReadThroughFileSystem(zip + "#zip:sub/a b.txt"), "hello");
  EXPECT_EQ(ReadThroughFileSystem(tar + "#tar:top.txt"), "x");
  // Locations chain from left to right: gzip unwraps the file first, and tar then finds the member
  // in the unpacked stream.
  EXPECT_EQ(ReadThroughFileSystem(tgz + "#gzip:#tar:sub/a b.txt"), "hello");
  EXPECT_EQ(ReadThroughFileSystem(wxFileSystem::FileNameToURL(dir.Join("one.txt.gz")) + "#gzip:"),
            "gzipped");
}

TEST(Fixtures, TempHomeRedirectsTheXdgFolders) {
  const std::string before = getenv("HOME");
  {
    pvTempHome home;
    EXPECT_EQ(wxString::FromUTF8(getenv("HOME")), home.Home());
    EXPECT_EQ(wxString::FromUTF8(getenv("XDG_CONFIG_HOME")), home.ConfigHome());
    EXPECT_TRUE(wxDirExists(home.DataHome()));
  }
  EXPECT_EQ(before, getenv("HOME"));
}

TEST(Fixtures, TempDirIsRemovedEvenWithReadOnlyContent) {
  wxString path;
  {
    pvTempDir dir;
    path = dir.Path();
    const wxString locked = dir.MakeDir("locked");
    ASSERT_TRUE(pvWriteFile(locked + "/f", "x"));
    // Mode 0500 takes away write permission on the folder, which normally stops its file from
    // being deleted; the destructor has to restore it first.
    chmod(locked.utf8_str(), 0500);
  }
  EXPECT_FALSE(wxDirExists(path));
}

}  // namespace
