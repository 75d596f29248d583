/*
 * Loads pictures from archives through location strings and checks the parser and the stream
 * callbacks behind that. A location is a file URL, then marks such as #zip: or #gzip:#tar:, then a
 * member path; a plain file has the URL alone. The tests write an archive into a temporary folder,
 * build its location, pass it to LoadFiBitmap and examine the bitmap. Failed loads leave messages
 * in a shared store that pvTakeImageMessages() empties, so tests drain it before a step whose
 * messages they count.
 */
#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/fs_filter.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>

#include "engine/pvArchiveMember.h"
#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// Makes the picture through a file, since pvWritePicture writes to a path, and returns its bytes.
// The folder object goes out of scope at the end, after the bytes have been read.
std::string PictureBytes(const wxString& ext, int width, int height) {
  pvTempDir dir;
  const wxString path = dir.Join("p." + ext);
  EXPECT_TRUE(pvWritePicture(path, width, height));
  return pvReadFile(path);
}

wxString Backslashed(wxString member) {
  member.Replace("/", "\\");
  return member;
}

struct MemberCase {
  const char* kind;    // zip, tar, targz
  const char* member;  // "/" separated, as stored
};

// googletest finds this by argument type and uses it to name the case; without it the struct would
// be printed as raw bytes.
void PrintTo(const MemberCase& c, std::ostream* os) { *os << c.kind << ":" << c.member; }

class ArchiveMemberTest : public testing::TestWithParam<MemberCase> {};

// The archive tree builds locations from the archive's file URL, a protocol
// mark and the member path with backslashes; every such member must load,
// whatever its name holds.
TEST_P(ArchiveMemberTest, LoadsThroughItsLocation) {
  const MemberCase& c = GetParam();
  pvTempDir dir;
  const wxString member = wxString::FromUTF8(c.member);
  const std::string jpeg = PictureBytes("jpg", 800, 600);
  // The wanted member stands between two others, so taking the first entry or the last one would
  // give the wrong picture or none.
  const std::vector<pvArchiveEntry> entries = {
      {"other/first.png", PictureBytes("png", 16, 16)},
      {member, jpeg},
      {"zz last.txt", "not a picture"},
  };
  wxString archive, mark;
  const wxString kind = c.kind;
  if (kind == "zip") {
    // Blanks, #, % and non-ASCII letters in the archive's own name must be escaped by pvFileUrl,
    // or the # would be taken for the start of a mark.
    archive = dir.Join(wxString::FromUTF8("Bilder #2 100% ü.zip"));
    ASSERT_TRUE(pvWriteZip(archive, entries));
    mark = "#zip:";
  } else if (kind == "tar") {
    archive = dir.Join(wxString::FromUTF8("a b#c.tar"));
    ASSERT_TRUE(pvWriteTar(archive, entries));
    mark = "#tar:";
  } else {
    archive = dir.Join(wxString::FromUTF8("d%e f.tar.gz"));
    ASSERT_TRUE(pvWriteTarGz(archive, entries));
    mark = "#gzip:#tar:";
  }
  const wxString location = pvFileUrl(archive) + mark + Backslashed(member);
  SCOPED_TRACE(location);
  pvTakeImageMessages();

  pvBitmapPtr full(LoadFiBitmap(location, true, 0, 0, 0));
  ASSERT_TRUE(full);
  EXPECT_EQ(800u, FreeImage_GetWidth(full.get()));
  EXPECT_EQ(pvWrittenQuadrants(), pvQuadrantNames(full.get()));

  // 800 by 600 fitted into 200 by 200 keeps its shape: the factor is 4, which gives 200 by 150.
  // The original size must still be known from the reduced bitmap.
  pvBitmapPtr reduced(LoadFiBitmap(location, true, 200, 200, 0));
  ASSERT_TRUE(reduced);
  EXPECT_EQ(200u, FreeImage_GetWidth(reduced.get()));
  EXPECT_EQ(150u, FreeImage_GetHeight(reduced.get()));
  EXPECT_EQ(wxSize(800, 600), GetOriginalJpegSize(reduced.get()));

  // Slashes in the member path work as well; a missing member fails.
  pvBitmapPtr slashed(LoadFiBitmap(pvFileUrl(archive) + mark + member, true, 0, 0, 0));
  EXPECT_TRUE(slashed);
  EXPECT_TRUE(LoadThumbnailImage(location, true, 100, 100).IsOk());
  // The store must be empty here so that the one message counted below belongs to the missing
  // member.
  EXPECT_TRUE(pvTakeImageMessages().empty());

  EXPECT_EQ(nullptr, LoadFiBitmap(pvFileUrl(archive) + mark + "missing.jpg", true, 0, 0, 0));
  const std::vector<pvImageMessage> messages = pvTakeImageMessages();
  ASSERT_EQ(1u, messages.size());
  EXPECT_TRUE(messages[0].text.Contains("missing.jpg")) << messages[0].text;
  EXPECT_FALSE(messages[0].statusOnly);
}

// Some literals are split because a hex escape takes in every hex digit that follows: \xbc
// directly before "ber" would swallow the b and the e.
INSTANTIATE_TEST_SUITE_P(
    Members, ArchiveMemberTest,
    testing::Values(MemberCase{"zip", "2010/summer/x.jpg"}, MemberCase{"zip", "top.jpg"},
                    MemberCase{"zip", "with blank/a b.jpg"}, MemberCase{"zip", "hash/#1 a#b.jpg"},
                    MemberCase{"zip", "pct/100%.jpg"},
                    MemberCase{"zip",
                               "\xc3\xbc"
                               "ber/Gr\xc3\xb6\xc3\x9f"
                               "e.jpg"},
                    MemberCase{"tar", "2010/summer/x.jpg"}, MemberCase{"tar", "hash/#1.jpg"},
                    MemberCase{"tar", "\xe6\x97\xa5\xe6\x9c\xac/a b.jpg"},
                    MemberCase{"targz", "2010/summer/x.jpg"}, MemberCase{"targz", "x#y.jpg"}));

TEST(ArchiveMember, GzipCompressedPictureJudgedByContentThenByName) {
  pvTempDir dir;
  // JPEG is found by its content; WBMP has no signature, so only the name
  // without ".gz" tells what it is.
  const wxString jpeg = dir.Join("photo one.jpg.gz");
  ASSERT_TRUE(pvWriteGzip(jpeg, PictureBytes("jpg", 400, 300)));
  pvBitmapPtr fromJpeg(LoadFiBitmap(pvFileUrl(jpeg) + "#gzip:", true, 0, 0, 0));
  ASSERT_TRUE(fromJpeg);
  EXPECT_EQ(pvWrittenQuadrants(), pvQuadrantNames(fromJpeg.get()));

  const wxString plainWbmp = dir.Join("mono.wbmp");
  // WBMP holds one bit per pixel, so the 24-bit bitmap is first turned into a 1-bit one by the
  // threshold.
  pvBitmapPtr grey(FreeImage_Allocate(40, 30, 24));
  pvBitmapPtr mono(FreeImage_Threshold(grey.get(), 128));
  ASSERT_TRUE(FreeImage_Save(FIF_WBMP, mono.get(), plainWbmp.utf8_str(), 0));
  const wxString wbmp = dir.Join("mono.wbmp.gz");
  ASSERT_TRUE(pvWriteGzip(wbmp, pvReadFile(plainWbmp)));
  pvBitmapPtr fromName(LoadFiBitmap(pvFileUrl(wbmp) + "#gzip:", true, 0, 0, 0));
  ASSERT_TRUE(fromName);
  EXPECT_EQ(40u, FreeImage_GetWidth(fromName.get()));

  // The same bytes under a name that says nothing load nowhere.
  const wxString anonymous = dir.Join("mono.gz");
  ASSERT_TRUE(pvWriteGzip(anonymous, pvReadFile(plainWbmp)));
  // Neither content nor name gives a format here, so no bitmap may come back; the message this
  // leaves is then thrown away.
  EXPECT_EQ(nullptr, LoadFiBitmap(pvFileUrl(anonymous) + "#gzip:", true, 0, 0, 0));
  pvTakeImageMessages();
}

TEST(ArchiveMember, PlainFileLocationInArchiveMode) {
  pvTempDir dir;
  const wxString path = dir.Join("single #1.png");
  ASSERT_TRUE(pvWritePicture(path, 32, 24));
  pvBitmapPtr dib(LoadFiBitmap(pvFileUrl(path), true, 0, 0, 0));
  ASSERT_TRUE(dib);
  EXPECT_EQ(32u, FreeImage_GetWidth(dib.get()));
}

TEST(ArchiveMember, ZipEntryStoredWithBackslashes) {
  pvTempDir dir;
  const wxString archive = dir.Join("windows.zip");
  {
    // The inner block ends the life of both streams, so the zip is complete on disk before it is
    // loaded.
    wxFileOutputStream out(archive);
    wxZipOutputStream zip(out);
    auto* entry = new wxZipEntry;
    // wxPATH_UNIX keeps the backslash as an ordinary character of the name instead of turning it
    // into a separator. PutNextEntry takes over the entry, so it is not deleted here.
    entry->SetName("dir\\pic.png", wxPATH_UNIX);
    ASSERT_TRUE(zip.PutNextEntry(entry));
    const std::string png = PictureBytes("png", 20, 10);
    zip.Write(png.data(), png.size());
    ASSERT_TRUE(zip.Close());
  }
  pvBitmapPtr dib(LoadFiBitmap(pvFileUrl(archive) + "#zip:dir\\pic.png", true, 0, 0, 0));
  ASSERT_TRUE(dib);
  EXPECT_EQ(20u, FreeImage_GetWidth(dib.get()));
}

TEST(ArchiveMember, MembersBeyondTheLimitAreRefusedWithAMessage) {
  pvTempDir dir;
  const std::string png = PictureBytes("jpg", 400, 400);
  const std::string small = PictureBytes("png", 8, 8);
  // Both sizes are checked first, because the limit of 4000 bytes must fall between them for the
  // test to mean anything.
  ASSERT_GT(png.size(), 4000u);
  ASSERT_LT(small.size(), 4000u);
  const std::vector<pvArchiveEntry> entries = {{"big.jpg", png}, {"small.png", small}};
  const wxString zip = dir.Join("a.zip");
  const wxString tar = dir.Join("a.tar");
  const wxString tgz = dir.Join("a.tar.gz");
  const wxString gz = dir.Join("big.jpg.gz");
  ASSERT_TRUE(pvWriteZip(zip, entries));
  ASSERT_TRUE(pvWriteTar(tar, entries));
  ASSERT_TRUE(pvWriteTarGz(tgz, entries));
  ASSERT_TRUE(pvWriteGzip(gz, png));

  const size_t saved = pvGetArchiveMemberLimit();
  EXPECT_GE(saved, size_t(256) << 20) << "generous for real photographs";
  // The limit is global to the process, so it is saved above and set back below before the big
  // member is loaded once more.
  pvSetArchiveMemberLimit(4000);
  pvTakeImageMessages();
  // A gzip file has no member path, so its location ends at the mark, yet the message still has to
  // contain big.jpg, which here comes from the file's own name.
  const wxString big[] = {pvFileUrl(zip) + "#zip:big.jpg", pvFileUrl(tar) + "#tar:big.jpg",
                          pvFileUrl(tgz) + "#gzip:#tar:big.jpg", pvFileUrl(gz) + "#gzip:"};
  for (const wxString& location : big) {
    SCOPED_TRACE(location);
    EXPECT_EQ(nullptr, LoadFiBitmap(location, true, 0, 0, 0));
    const std::vector<pvImageMessage> messages = pvTakeImageMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_TRUE(messages[0].text.Contains("too large")) << messages[0].text;
    EXPECT_TRUE(messages[0].text.Contains("big.jpg")) << messages[0].text;
  }
  pvBitmapPtr fits(LoadFiBitmap(pvFileUrl(zip) + "#zip:small.png", true, 0, 0, 0));
  EXPECT_TRUE(fits);
  pvSetArchiveMemberLimit(saved);
  pvBitmapPtr again(LoadFiBitmap(big[0], true, 0, 0, 0));
  EXPECT_TRUE(again);
}

TEST(ArchiveMember, BrokenArchivesFailWithAMessage) {
  pvTempDir dir;
  const std::string jpeg = PictureBytes("jpg", 200, 100);
  const wxString zip = dir.Join("good.zip");
  ASSERT_TRUE(pvWriteZip(zip, {{"p.jpg", jpeg}}));
  const std::string zipBytes = pvReadFile(zip);
  const wxString cutZip = dir.Join("cut.zip");
  // A zip ends with the record that leads to its directory, so the first half alone has lost it.
  ASSERT_TRUE(pvWriteFile(cutZip, zipBytes.substr(0, zipBytes.size() / 2)));
  const wxString notZip = dir.Join("text.zip");
  ASSERT_TRUE(pvWriteFile(notZip, "just some text, no archive at all"));
  const wxString tgz = dir.Join("good.tar.gz");
  ASSERT_TRUE(pvWriteTarGz(tgz, {{"p.jpg", jpeg}}));
  const std::string tgzBytes = pvReadFile(tgz);
  const wxString cutTgz = dir.Join("cut.tar.gz");
  ASSERT_TRUE(pvWriteFile(cutTgz, tgzBytes.substr(0, tgzBytes.size() / 3)));
  dir.MakeDir("folder.zip");

  // The list mixes damaged files, a missing one, a folder, an empty member path, an unknown mark
  // and a location that is no file; apart from the cut tar.gz, each must give no bitmap and at
  // least one message.
  const wxString locations[] = {
      pvFileUrl(cutZip) + "#zip:p.jpg",
      pvFileUrl(notZip) + "#zip:p.jpg",
      pvFileUrl(dir.Join("missing.zip")) + "#zip:p.jpg",
      pvFileUrl(dir.Join("folder.zip")) + "#zip:p.jpg",
      pvFileUrl(cutTgz) + "#gzip:#tar:p.jpg",
      pvFileUrl(zip) + "#zip:",
      pvFileUrl(zip) + "#arj:p.jpg",
      "http://example.invalid/a.zip#zip:p.jpg",
  };
  pvTakeImageMessages();
  for (const wxString& location : locations) {
    SCOPED_TRACE(location);
    pvBitmapPtr dib(LoadFiBitmap(location, true, 100, 100, 0));
    // A cut tar.gz may still hold the whole member before the damage.
    if (location.Contains("cut.tar.gz") && dib) continue;
    EXPECT_FALSE(dib);
    EXPECT_FALSE(pvTakeImageMessages().empty());
  }
}

TEST(ArchiveLocation, ParsesTheLocationSyntax) {
  // On success, path and member are compared unescaped and with forward slashes: a%20b%23c%25.tar
  // gives "a b#c%.tar", and .\p#1.png gives p#1.png, with its # kept.
  const struct {
    const char* location;
    bool ok;
    pvArchiveLocation::Kind kind;
    const char* path;
    const char* member;
  } cases[] = {
      {"file:///home/a/x.zip#zip:2010\\summer\\x.jpg", true, pvArchiveLocation::Zip,
       "/home/a/x.zip", "2010/summer/x.jpg"},
      {"file:/home/a/x.zip#zip:y.jpg", true, pvArchiveLocation::Zip, "/home/a/x.zip", "y.jpg"},
      {"file:///a%20b%23c%25.tar#tar:.\\p#1.png", true, pvArchiveLocation::Tar, "/a b#c%.tar",
       "p#1.png"},
      {"file:///b.tar.gz#gzip:#tar:x.png", true, pvArchiveLocation::GzipTar, "/b.tar.gz", "x.png"},
      {"file:///photo.jpg.gz#gzip:", true, pvArchiveLocation::Gzip, "/photo.jpg.gz", ""},
      {"file:///D%3A/pics/a.zip#zip:\\x.jpg", true, pvArchiveLocation::Zip, "/D:/pics/a.zip",
       "x.jpg"},
      {"/plain/path/a.zip#zip:x.jpg", true, pvArchiveLocation::Zip, "/plain/path/a.zip", "x.jpg"},
      {"file:///single.jpg", true, pvArchiveLocation::Plain, "/single.jpg", ""},
      {"file:///a.zip#zip:", false, pvArchiveLocation::Zip, "", ""},
      {"file:///a.rar#rar:x.jpg", true, pvArchiveLocation::Rar, "/a.rar", "x.jpg"},
      {"file:///a.tar.xz#xz:#tar:d\\x.jpg", true, pvArchiveLocation::XzTar, "/a.tar.xz", "d/x.jpg"},
      {"file:///a.arj#arj:x.jpg", false, pvArchiveLocation::Plain, "", ""},
      {"http://host/a.zip#zip:x.jpg", false, pvArchiveLocation::Plain, "", ""},
      {"", false, pvArchiveLocation::Plain, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    pvArchiveLocation parsed;
    ASSERT_EQ(c.ok, pvParseArchiveLocation(wxString::FromUTF8(c.location), parsed));
    if (!c.ok) continue;
    EXPECT_EQ(c.kind, parsed.kind);
    EXPECT_EQ(wxString::FromUTF8(c.path), parsed.archivePath);
    EXPECT_EQ(wxString::FromUTF8(c.member), parsed.member);
  }
}

TEST(StreamIO, CallbacksFollowTheStreamContract) {
  const char data[] = "0123456789";
  wxMemoryInputStream memory(data, 10);
  // The callbacks get the handle as void*, so the pointer must have the base type wxInputStream*
  // before it loses its type.
  wxInputStream* stream = &memory;
  FreeImageIO io = pvStreamIO();
  char buffer[16] = {0};
  EXPECT_EQ(2u, io.read_proc(buffer, 3, 2, stream));
  EXPECT_EQ("012345", std::string(buffer, 6));
  EXPECT_EQ(6, io.tell_proc(stream));
  // 6 of 10 bytes are used, so 4 remain: one item of 3 bytes is whole and the fourth byte does not
  // count.
  EXPECT_EQ(1u, io.read_proc(buffer, 3, 2, stream)) << "only whole items count";
  // The read before ran into the end of the data, so seeking must also work after that.
  EXPECT_EQ(0, io.seek_proc(stream, 2, SEEK_SET));
  EXPECT_EQ(2, io.tell_proc(stream));
  EXPECT_EQ(0, io.seek_proc(stream, 3, SEEK_CUR));
  EXPECT_EQ(5, io.tell_proc(stream));
  EXPECT_EQ(0, io.seek_proc(stream, -1, SEEK_END));
  EXPECT_EQ(9, io.tell_proc(stream));
  EXPECT_EQ(0, io.seek_proc(stream, 4, 77)) << "unknown origin: nothing happens";
  EXPECT_EQ(9, io.tell_proc(stream));
  EXPECT_NE(0, io.seek_proc(stream, -5, SEEK_SET));
  EXPECT_EQ(0u, io.write_proc(buffer, 1, 1, stream));
  // An item size of zero must give zero items, not a division by zero.
  EXPECT_EQ(0u, io.read_proc(buffer, 0, 4, stream));
}

}  // namespace
