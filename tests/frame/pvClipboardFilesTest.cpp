/*
 * Tests how file lists are written to and read from clipboard text: the GNOME format, whose first
 * line says copy or cut, the URI list and plain paths. Paths are built from raw bytes and compared
 * as raw bytes, so names that are not valid UTF-8 are covered too.
 */
#include <gtest/gtest.h>

#include "engine/pvPathBytes.h"
#include "frame/pvClipboardFiles.h"

namespace {

std::string Bytes(const wxString& s) { return pvPathBytes(s); }

wxArrayString Paths(std::initializer_list<std::string> bytes) {
  wxArrayString paths;
  for (const std::string& b : bytes) paths.push_back(pvPathFromBytes(b));
  return paths;
}

}  // namespace

// Blank, # and % are escaped in the two URI formats and left alone in plain paths. The URI list
// ends each line, the last included, with CR LF; the other two put a bare LF between entries and
// none at the end.
TEST(pvClipboardFilesTest, EncodesTheDesktopsFormats) {
  const wxArrayString paths = Paths({"/home/a/b c.jpg", "/tmp/x#y%z.png"});
  EXPECT_EQ("copy\nfile:///home/a/b%20c.jpg\nfile:///tmp/x%23y%25z.png",
            pvEncodeGnomeCopiedFiles({paths, false}));
  EXPECT_EQ("cut\nfile:///home/a/b%20c.jpg\nfile:///tmp/x%23y%25z.png",
            pvEncodeGnomeCopiedFiles({paths, true}));
  EXPECT_EQ("file:///home/a/b%20c.jpg\r\nfile:///tmp/x%23y%25z.png\r\n", pvEncodeUriList(paths));
  EXPECT_EQ("/home/a/b c.jpg\n/tmp/x#y%z.png", pvEncodePlainPaths(paths));
}

// The line break matters because both formats hold one file per line: written raw, it would cut
// the last path in two.
TEST(pvClipboardFilesTest, AnyFileNameMakesTheRoundTrip) {
  // UTF-8, Latin-1 bytes that are no UTF-8, blanks, a line break.
  const wxArrayString paths =
      Paths({"/p/\xc3\xa9t\xc3\xa9.jpg", "/p/\xe9t\xe9.jpg", "/p/a  b", "/p/two\nlines.png"});
  for (bool cut : {false, true}) {
    pvClipboardFiles back;
    ASSERT_TRUE(pvDecodeGnomeCopiedFiles(pvEncodeGnomeCopiedFiles({paths, cut}), &back));
    EXPECT_EQ(cut, back.cut);
    ASSERT_EQ(paths.size(), back.paths.size());
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(Bytes(paths[i]), Bytes(back.paths[i]));
  }
  pvClipboardFiles back;
  // Starts as true to show that decoding resets it, since a URI list cannot express a cut.
  back.cut = true;
  ASSERT_TRUE(pvDecodeUriList(pvEncodeUriList(paths), &back));
  EXPECT_FALSE(back.cut);
  ASSERT_EQ(paths.size(), back.paths.size());
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(Bytes(paths[i]), Bytes(back.paths[i]));
}

// Entries that are not local file URIs are skipped, and decoding fails only when no path remains:
// the http line is dropped beside /a/b.jpg but refused alone. The GNOME format also needs copy or
// cut as its first line.
TEST(pvClipboardFilesTest, ReadsWhatFileManagersWriteAndRefusesTheRest) {
  struct Case {
    const char* data;
    bool gnome;  // decoded as x-special/gnome-copied-files, else as text/uri-list
    bool ok;
    bool cut;
    std::vector<std::string> paths;
  };
  const std::vector<Case> cases = {
      {"cut\nfile:///a/b.jpg\n", true, true, true, {"/a/b.jpg"}},
      {"copy\r\nfile:///a/b.jpg\r\nfile:///a/c.jpg", true, true, false, {"/a/b.jpg", "/a/c.jpg"}},
      {"copy\nhttp://example.org/x.jpg\nfile:///a/b.jpg", true, true, false, {"/a/b.jpg"}},
      {"copy\n", true, false, false, {}},
      {"move\nfile:///a/b.jpg", true, false, false, {}},
      {"", true, false, false, {}},
      {"file:///a/b.jpg", true, false, false, {}},
      {"# comment\r\nfile:///a/b%20c.jpg\r\n\r\n", false, true, false, {"/a/b c.jpg"}},
      {"file://localhost/a/b.jpg\n", false, true, false, {"/a/b.jpg"}},
      {"http://example.org/x.jpg\r\n", false, false, false, {}},
      {"file:relative\n", false, false, false, {}},
      {"/a/plain/path\n", false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    pvClipboardFiles files;
    // This entry must survive a refusal and vanish on success; a decoder that appended would
    // return two paths for the first case instead of one.
    files.paths.push_back("untouched");
    const bool ok =
        c.gnome ? pvDecodeGnomeCopiedFiles(c.data, &files) : pvDecodeUriList(c.data, &files);
    ASSERT_EQ(c.ok, ok);
    if (!ok) {
      ASSERT_EQ(1u, files.paths.size());
      EXPECT_EQ("untouched", Bytes(files.paths[0]));
      continue;
    }
    EXPECT_EQ(c.cut, files.cut);
    ASSERT_EQ(c.paths.size(), files.paths.size());
    for (size_t i = 0; i < c.paths.size(); ++i) EXPECT_EQ(c.paths[i], Bytes(files.paths[i]));
  }
}
