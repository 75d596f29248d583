/*
 * Checks listing, naming and reading of archives from end to end. pvListArchive fills a listing,
 * pvArchiveTree turns it into folder and picture nodes, pvArchiveMemberLocation makes a location
 * from a node's path, and the member is read back either as raw bytes by pvReadArchiveMember or as
 * a bitmap by LoadFiBitmap. Names are compared after pvArchiveNormalName, because stored names and
 * tree paths use different separators. Other tests feed links, oversized members, damaged files
 * and a crashing decoder. The member limit, the decoder program and TMPDIR belong to the whole
 * process, so tests that change them put them back.
 */
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/resource.h>

#include <cstdlib>
#include <map>

#include "engine/pvArchiveListing.h"
#include "engine/pvArchiveMember.h"
#include "engine/pvArchiveNaming.h"
#include "engine/pvArchiveReader.h"
#include "engine/pvArchiveTree.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"
#include "pvArchiveTestArchives.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

std::string PictureBytes(const wxString& ext, int width, int height) {
  pvTempDir dir;
  const wxString path = dir.Join("p." + ext);
  EXPECT_TRUE(pvWritePicture(path, width, height));
  return pvReadFile(path);
}

bool IsPictureName(const wxString& name) { return IsSupportedFile(name); }

// Returns an empty string and fills error when the read fails. No picture file is empty, so
// comparing the result with the expected bytes also catches a failure.
std::string ReadMember(const wxString& archive, pvArchiveLocation::Kind kind,
                       const wxString& treePath, wxString& error) {
  std::vector<unsigned char> bytes;
  const wxString location = pvArchiveMemberLocation(pvArchiveFileUrl(archive), kind, treePath);
  if (!pvReadArchiveMember(location, bytes, error)) return std::string();
  return std::string(bytes.begin(), bytes.end());
}

// Names as users' archives hold them: blanks, "#", "%", a literal
// backslash, UTF-8, bytes that are no UTF-8 at all, deep folders and a name
// starting with "./".
const std::vector<std::string> kNames = {
    "top.jpg",
    "with blank/a b.jpg",
    "hash/#1 a#b.jpg",
    "pct/100%.png",
    "win\\dows\\pic.png",
    "\xc3\xbc"
    "ber/Gr\xc3\xb6\xc3\x9f"
    "e.jpg",
    "latin1/caf\xe9.png",
    "a/b/c/d/e/f/g/h/deep.png",
    "./dot/slash.png",
};

// The file name decides which kind the code recognises; format and filter only tell
// pvWriteTestArchive what to write, so the two have to agree.
struct KindCase {
  const char* file;
  const char* format;
  const char* filter;
  pvArchiveLocation::Kind kind;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.file; }

class ArchiveKinds : public testing::TestWithParam<KindCase> {};

// Every kind lists its folders and pictures in archive order, and every
// picture reads back byte for byte through the location the tree gives it.
TEST_P(ArchiveKinds, ListsAndReadsEveryNameThroughItsLocation) {
  const KindCase& c = GetParam();
  pvTempDir dir;
  std::vector<pvTestMember> members;
  // Keyed by the normal name, in which win\dows\pic.png reads win/dows/pic.png and ./dot/slash.png
  // loses its first two characters. The tree's backslashed paths lead to the same key.
  std::map<std::string, std::string> contents;
  int n = 0;
  for (const std::string& name : kNames) {
    // Latin-1 names only where the format keeps bytes (tar); zip and 7z
    // writers want text.
    if (name.find('\xe9') != std::string::npos && std::string(c.format) != "pax" &&
        std::string(c.format) != "ustar")
      continue;
    const std::string ext = name.substr(name.rfind('.') + 1);
    // n makes each picture a different size, so bytes read from the wrong member cannot match.
    const std::string bytes = PictureBytes(ext, 20 + n, 10 + n);
    members.push_back({name, bytes});
    contents[pvArchiveNormalName(name)] = bytes;
    ++n;
  }
  // Must not become a member node, but its folder notes must still appear.
  members.push_back({"notes/readme.txt", "not a picture"});
  const wxString archive = dir.Join(wxString::FromUTF8(c.file));
  ASSERT_TRUE(pvWriteTestArchive(archive, c.format, c.filter, members));
  ASSERT_EQ(c.kind, pvArchiveKindOfName(archive));

  pvArchiveListing listing;
  pvListArchive(archive, c.kind, listing);
  EXPECT_EQ(pvArchiveListing::Status::Complete, listing.status) << listing.detail;
  pvArchiveTree tree;
  tree.Build(listing, c.kind, wxFileName(archive).GetFullName(), IsPictureName);
  // contents holds pictures only: 9 for the tar formats, 8 for zip and 7z, where the Latin-1 name
  // is left out.
  EXPECT_EQ(int(contents.size()), tree.MemberCount());

  std::vector<std::string> order;
  wxArrayString folders;
  for (const pvArchiveTree::Node& node : tree.Nodes()) {
    if (node.folder) {
      folders.push_back(node.label);
      continue;
    }
    SCOPED_TRACE(node.path);
    wxString error;
    const std::string bytes = ReadMember(archive, c.kind, node.path, error);
    const std::string key = pvArchiveNormalName(pvPathBytes(node.path));
    order.push_back(key);
    // Checked before the lookup, because operator[] would quietly add an empty entry for an
    // unknown key.
    ASSERT_TRUE(contents.count(key)) << key;
    EXPECT_EQ(contents[key], bytes) << error;
    pvBitmapPtr dib(LoadFiBitmap(
        pvArchiveMemberLocation(pvArchiveFileUrl(archive), c.kind, node.path), true, 0, 0, 0));
    EXPECT_TRUE(dib);
  }
  // Folders come from every file member, pictures or not.
  EXPECT_NE(wxNOT_FOUND, folders.Index("notes"));
  // h is the innermost folder of a/b/c/d/e/f/g/h, so a path eight folders deep has to be built
  // down to its end.
  EXPECT_NE(wxNOT_FOUND, folders.Index("h"));
  // Archive order, not sorted.
  std::vector<std::string> expected;
  for (const pvTestMember& member : members)
    if (contents.count(pvArchiveNormalName(member.name)))
      expected.push_back(pvArchiveNormalName(member.name));
  EXPECT_EQ(expected, order);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ArchiveKinds,
    testing::Values(KindCase{"a #1.zip", "zip", "", pvArchiveLocation::Zip},
                    KindCase{"comic.cbz", "zip", "", pvArchiveLocation::Zip},
                    KindCase{"b 100%.tar", "pax", "", pvArchiveLocation::Tar},
                    KindCase{"c.tar.gz", "ustar", "gzip", pvArchiveLocation::GzipTar},
                    KindCase{"d.tgz", "pax", "gzip", pvArchiveLocation::GzipTar},
                    KindCase{"e.tar.xz", "pax", "xz", pvArchiveLocation::XzTar},
                    KindCase{"f.tar.bz2", "pax", "bzip2", pvArchiveLocation::Bzip2Tar},
                    KindCase{"g.tar.zst", "pax", "zstd", pvArchiveLocation::ZstdTar},
                    KindCase{"h.7z", "7zip", "", pvArchiveLocation::SevenZip},
                    KindCase{"comic.cb7", "7zip", "", pvArchiveLocation::SevenZip}));

TEST(ArchiveTree, FoldersAreMadeOnceInArchiveOrderAndOnlyPicturesListed) {
  pvArchiveListing listing;
  // The folder 2010 is first implied by its member and later stored as an entry of its own, yet it
  // may appear once only. a//b.jpg has an empty part between its slashes, which must not become a
  // folder.
  for (const char* name : {"2010/summer/x.jpg", "2010/readme.txt", "y.png", "2010/",
                           "2010/summer/z.jpg", "a//b.jpg", "../up.jpg", "inner.zip"}) {
    pvArchiveListing::Entry entry;
    entry.name = pvArchiveNormalName(name);
    if (entry.name.back() == '/') entry.type = pvArchiveListing::EntryType::Folder;
    listing.Add(entry);
  }
  pvArchiveTree tree;
  tree.Build(listing, pvArchiveLocation::Zip, "a.zip", IsPictureName);
  std::vector<std::string> seen;
  for (const pvArchiveTree::Node& node : tree.Nodes()) {
    const wxString parent = node.parent < 0 ? "" : tree.Nodes()[size_t(node.parent)].label;
    seen.push_back(std::string(
        (parent + "|" + node.label + "|" + node.path + (node.folder ? "|dir" : "")).utf8_str()));
  }
  // Labels drop the empty part of a//b.jpg but its path keeps both separators, so the location
  // still leads to the stored name. inner.zip and readme.txt are no pictures and get no node.
  const std::vector<std::string> expected = {
      "|2010|2010|dir",
      "2010|summer|2010\\summer|dir",
      "summer|x.jpg|2010\\summer\\x.jpg",
      "|y.png|y.png",
      "summer|z.jpg|2010\\summer\\z.jpg",
      "|a|a|dir",
      "a|b.jpg|a\\\\b.jpg",
      "|..|..|dir",
      "..|up.jpg|..\\up.jpg",
  };
  EXPECT_EQ(expected, seen);
  EXPECT_EQ(5, tree.MemberCount());
  EXPECT_EQ(
      "file:///t/a.zip#zip:2010\\summer\\x.jpg",
      pvArchiveMemberLocation("file:///t/a.zip", pvArchiveLocation::Zip, "2010\\summer\\x.jpg"));
}

TEST(ArchiveNaming, KindsMarksAndSingleFiles) {
  // Endings are matched without regard to case, and .tar.gz counts as a whole before .gz alone. A
  // name that is nothing but an ending, such as .zip, is Plain. Kinds that hold a single file
  // leave the member path out of the location.
  const struct {
    const char* name;
    pvArchiveLocation::Kind kind;
    const char* location;  // of member "d\x.jpg" in file:///a
  } cases[] = {
      {"a.zip", pvArchiveLocation::Zip, "file:///a#zip:d\\x.jpg"},
      {"A.CBZ", pvArchiveLocation::Zip, "file:///a#zip:d\\x.jpg"},
      {"a.tar", pvArchiveLocation::Tar, "file:///a#tar:d\\x.jpg"},
      {"a.Tar.Gz", pvArchiveLocation::GzipTar, "file:///a#gzip:#tar:d\\x.jpg"},
      {"a.tgz", pvArchiveLocation::GzipTar, "file:///a#gzip:#tar:d\\x.jpg"},
      {"photo.JPG.GZ", pvArchiveLocation::Gzip, "file:///a#gzip:"},
      {"a.7z", pvArchiveLocation::SevenZip, "file:///a#7z:d\\x.jpg"},
      {"a.cbr", pvArchiveLocation::Rar, "file:///a#rar:d\\x.jpg"},
      {"a.tar.xz", pvArchiveLocation::XzTar, "file:///a#xz:#tar:d\\x.jpg"},
      {"a.tbz2", pvArchiveLocation::Bzip2Tar, "file:///a#bzip2:#tar:d\\x.jpg"},
      {"a.tar.zst", pvArchiveLocation::ZstdTar, "file:///a#zstd:#tar:d\\x.jpg"},
      {"p.png.xz", pvArchiveLocation::Xz, "file:///a#xz:"},
      {"photo.jpg", pvArchiveLocation::Plain, "file:///a"},
      {".zip", pvArchiveLocation::Plain, "file:///a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.kind, pvArchiveKindOfName(c.name));
    const wxString location = pvArchiveMemberLocation("file:///a", c.kind, "d/x.jpg");
    EXPECT_EQ(c.location, location);
    pvArchiveLocation parsed;
    ASSERT_TRUE(pvParseArchiveLocation(location, parsed));
    EXPECT_EQ(c.kind, parsed.kind);
  }
  EXPECT_EQ("photo.JPG", pvArchiveSingleName("photo.JPG.GZ"));
  EXPECT_EQ("x/y.jpg", pvArchiveNormalName("/./x\\y.jpg"));
}

// Nothing an archive holds is ever written anywhere: not beside it, not in
// the temporary folder, whatever its member names say.
class NoWrites : public testing::Test {
 protected:
  void SetUp() override {
    // The value is copied at once, because the setenv below may invalidate the pointer getenv
    // returned.
    const char* old = std::getenv("TMPDIR");
    if (old) savedTmp = old, hadTmp = true;
    setenv("TMPDIR", pvPathBytes(tmp.Path()).c_str(), 1);
    pvTakeImageMessages();
  }
  void TearDown() override {
    wxArrayString left;
    // wxDIR_DIRS makes the search go into subfolders and wxDIR_HIDDEN includes dot files, so files
    // left at any depth are found.
    wxDir::GetAllFiles(tmp.Path(), &left, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    // left[0] is evaluated only when the check fails, so an empty array is not indexed.
    EXPECT_TRUE(left.empty()) << left[0];
    if (hadTmp)
      setenv("TMPDIR", savedTmp.c_str(), 1);
    else
      unsetenv("TMPDIR");
    pvSetArchiveMemberLimit(savedLimit);
  }
  // The single message a failed load of `location` gave.
  wxString FailureOf(const wxString& location) {
    pvBitmapPtr dib(LoadFiBitmap(location, true, 0, 0, 0));
    EXPECT_FALSE(dib) << location;
    const std::vector<pvImageMessage> messages = pvTakeImageMessages();
    // One failed load must give exactly one message; otherwise the empty result makes the caller's
    // check fail as well.
    if (messages.size() != 1) {
      ADD_FAILURE() << messages.size() << " messages for " << location;
      return wxString();
    }
    return messages[0].text;
  }
  // Both folders are created with the fixture, before SetUp changes TMPDIR, so dir with its
  // archives does not lie inside tmp, which has to stay empty.
  pvTempDir tmp;
  pvTempDir dir;
  std::string savedTmp;
  bool hadTmp = false;
  // Taken when the fixture is built, so TearDown can restore the limit even after a test has
  // stopped early.
  size_t savedLimit = pvGetArchiveMemberLimit();
};

TEST_F(NoWrites, SpecialTarMembersSayWhatTheyAre) {
  const wxString tar = dir.Join("special.tar");
  const std::string jpeg = PictureBytes("jpg", 30, 20);
  ASSERT_TRUE(pvWriteTestArchive(tar, "pax", "",
                                 {{"real.jpg", jpeg},
                                  {"sym.jpg", "", pvTestMember::SymbolicLink, "/etc/passwd"},
                                  {"hard.jpg", "", pvTestMember::HardLink, "real.jpg"},
                                  {"dev.jpg", "", pvTestMember::Device},
                                  {"fifo.jpg", "", pvTestMember::Pipe},
                                  {"dir.jpg/", "", pvTestMember::Folder},
                                  {"../../escape.jpg", jpeg},
                                  {"/abs/olute.jpg", jpeg}}));
  const wxString url = pvArchiveFileUrl(tar);
  // None of these entries holds picture data, so the load must fail with words that name both the
  // kind and the member. real.jpg exists, yet hard.jpg is refused too: a link is reported, not
  // followed.
  const struct {
    const char* member;
    const char* says;
  } cases[] = {{"sym.jpg", "symbolic link"},
               {"hard.jpg", "link to another member"},
               {"dev.jpg", "device"},
               {"fifo.jpg", "named pipe"},
               {"dir.jpg", "folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    const wxString text = FailureOf(url + "#tar:" + c.member);
    EXPECT_TRUE(text.Contains(c.says)) << text;
    EXPECT_TRUE(text.Contains(c.member)) << text;
  }
  // Names that climb out or start at the root are read, in memory only.
  pvBitmapPtr up(LoadFiBitmap(url + "#tar:..\\..\\escape.jpg", true, 0, 0, 0));
  EXPECT_TRUE(up);
  pvBitmapPtr abs(LoadFiBitmap(url + "#tar:abs\\olute.jpg", true, 0, 0, 0));
  EXPECT_TRUE(abs);
  // Looks above the archive's folder, where the climbing name would lead if it were taken as a
  // path.
  EXPECT_FALSE(wxFileName::FileExists(dir.Join("../escape.jpg")));
  EXPECT_FALSE(wxFileName::FileExists(wxFileName(dir.Path()).GetPath() + "/../escape.jpg"));

  pvArchiveListing listing;
  pvListArchive(tar, pvArchiveLocation::Tar, listing);
  pvArchiveTree tree;
  tree.Build(listing, pvArchiveLocation::Tar, "special.tar", IsPictureName);
  EXPECT_EQ(7, tree.MemberCount()) << "links, devices and pipes are listed to say what they are";
}

TEST_F(NoWrites, BombsAndFalseSizesStopAtTheLimit) {
  // The limit is 8 MiB; the data below is 64 MiB of zeros, which packs to a small fraction of
  // that, so file size says nothing about member size.
  pvSetArchiveMemberLimit(size_t(8) << 20);
  const std::string zeros(size_t(64) << 20, '\0');
  const wxString zip = dir.Join("bomb.zip");
  // small.jpg claims 1000 bytes but unpacks to 64 MiB, and stored.jpg claims 100 for 9 MiB. The
  // reader therefore has to count what it gets rather than rely on the claim.
  ASSERT_TRUE(pvWriteRawZip(zip, {{"small.jpg", zeros, true, 1000},
                                  {"honest.jpg", zeros, true, -1},
                                  {"stored.jpg", std::string(size_t(9) << 20, 'x'), false, 100}}));
  const wxString gz = dir.Join("bomb.jpg.gz");
  ASSERT_TRUE(pvWriteFile(gz, pvGzip(zeros)));
  const wxString tgz = dir.Join("bomb.tar.gz");
  ASSERT_TRUE(pvWriteTestArchive(tgz, "pax", "gzip", {{"z.jpg", zeros}}));
  const wxString sevenZ = dir.Join("bomb.7z");
  ASSERT_TRUE(pvWriteTestArchive(sevenZ, "7zip", "", {{"z.jpg", zeros}}));
  const wxString eight = dir.Join("eight.tar");
  // (8 << 30) - 1 is 8589934591, the largest size that eleven octal digits can express in a tar
  // header. Here the claim alone is far over the limit.
  ASSERT_TRUE(pvWriteTarDeclaring(eight, "huge.jpg", (uint64_t(8) << 30) - 1, 2048));

  for (const wxString& location :
       {pvArchiveFileUrl(zip) + "#zip:small.jpg", pvArchiveFileUrl(zip) + "#zip:honest.jpg",
        pvArchiveFileUrl(zip) + "#zip:stored.jpg",
        pvArchiveFileUrl(gz) + "#gzip:", pvArchiveFileUrl(tgz) + "#gzip:#tar:z.jpg",
        pvArchiveFileUrl(sevenZ) + "#7z:z.jpg", pvArchiveFileUrl(eight) + "#tar:huge.jpg"}) {
    SCOPED_TRACE(location);
    const wxString text = FailureOf(location);
    EXPECT_TRUE(text.Contains("too large")) << text;
  }
  // The member read in this process never held much more than the limit.
  std::vector<unsigned char> bytes;
  wxString error;
  EXPECT_FALSE(pvReadArchiveMember(pvArchiveFileUrl(gz) + "#gzip:", bytes, error));
  // Capacity is compared, not size, because it shows how much was reserved even if the content was
  // cleared. One byte above the limit is allowed, enough to notice that more data follows.
  EXPECT_LE(bytes.capacity(), (size_t(8) << 20) + 1);
}

TEST_F(NoWrites, NestedArchivesAreNamedNotUnpacked) {
  const wxString inner = dir.Join("inner.zip");
  ASSERT_TRUE(pvWriteZip(inner, {{"deep/p.png", PictureBytes("png", 24, 12)}}));
  const wxString outer = dir.Join("outer.zip");
  ASSERT_TRUE(pvWriteZip(outer, {{"inner.zip", pvReadFile(inner)}}));
  // Two #zip: marks ask for a member of inner.zip. The answer has to be a message of its own, not
  // a plain report of a missing member.
  const wxString text = FailureOf(pvArchiveFileUrl(outer) + "#zip:inner.zip#zip:deep\\p.png");
  EXPECT_TRUE(text.Contains("archives inside archives")) << text;
}

TEST_F(NoWrites, BrokenArchivesListWhatCanBeListedAndSaySo) {
  const std::string jpeg = PictureBytes("jpg", 60, 40);
  const wxString good = dir.Join("good.zip");
  ASSERT_TRUE(pvWriteZip(good, {{"a.jpg", jpeg}, {"b.jpg", jpeg}}));
  const std::string zipBytes = pvReadFile(good);
  const wxString cut = dir.Join("cut.zip");
  // The end of a zip holds the record that leads to its directory, so cutting the last quarter
  // takes that away.
  ASSERT_TRUE(pvWriteFile(cut, zipBytes.substr(0, zipBytes.size() * 3 / 4)));
  const wxString text = dir.Join("text.cbz");
  ASSERT_TRUE(pvWriteFile(text, "just some text, no archive at all"));
  const wxString tgz = dir.Join("good.tar.gz");
  ASSERT_TRUE(pvWriteTestArchive(tgz, "pax", "gzip", {{"a.jpg", jpeg}, {"b.jpg", jpeg}}));
  const std::string tgzBytes = pvReadFile(tgz);
  const wxString cutTgz = dir.Join("cut.tar.gz");
  ASSERT_TRUE(pvWriteFile(cutTgz, tgzBytes.substr(0, tgzBytes.size() / 2)));
  const wxString empty = dir.Join("empty.7z");
  ASSERT_TRUE(pvWriteFile(empty, ""));

  const struct {
    wxString path;
    pvArchiveListing::Status status;
  } cases[] = {
      {cut, pvArchiveListing::Status::Damaged},
      {text, pvArchiveListing::Status::NotArchive},
      {cutTgz, pvArchiveListing::Status::Damaged},
      {empty, pvArchiveListing::Status::NotArchive},
      {dir.Join("missing.zip"), pvArchiveListing::Status::CannotOpen},
      {dir.Path(), pvArchiveListing::Status::CannotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    pvArchiveListing listing;
    pvListArchive(c.path, pvArchiveKindOfName(c.path), listing);
    EXPECT_EQ(int(c.status), int(listing.status)) << listing.detail;
  }
  EXPECT_FALSE(FailureOf(pvArchiveFileUrl(text) + "#zip:a.jpg").empty());
  EXPECT_FALSE(FailureOf(pvArchiveFileUrl(cut) + "#zip:b.jpg").empty());
}

TEST(ArchiveListing, TravelsThroughTheDecoderAndSurvivesItsCrash) {
  pvTempDir dir;
  const wxString zip = dir.Join("a.zip");
  ASSERT_TRUE(pvWriteZip(zip, {{"x/1.jpg", "1"}, {"2.png", "22"}}));
  pvArchiveListing here;
  // pvListArchiveHere works in this process, pvListArchive through the decoder pool. Equal
  // serialized bytes show that nothing is lost on the way, and the request count shows that the
  // pool took requests.
  pvListArchiveHere(zip, pvArchiveLocation::Zip, here);
  pvArchiveListing there;
  pvListArchive(zip, pvArchiveLocation::Zip, there);
  ASSERT_EQ(here.entries.size(), there.entries.size());
  EXPECT_EQ(here.Serialize(), there.Serialize());
  EXPECT_GT(pvDecoderPool::Get().GetRequestCount(), 0);

  const wxString crash = dir.Join("crash-the-decoder.zip");
  ASSERT_TRUE(pvWriteZip(crash, {{"1.jpg", "1"}}));
  // A crash in the decoder must come back as the status Failed, not end the test program.
  pvDecoderPool::Get().SetProgram(PV_FAULTY_DECODER);
  pvArchiveListing failed;
  pvListArchive(crash, pvArchiveLocation::Zip, failed);
  EXPECT_EQ(pvArchiveListing::Status::Failed, failed.status);
  // The faulty program is still set, and there still holds the earlier listing: two entries mean
  // that listing works again and that the old entries were not added to.
  pvListArchive(zip, pvArchiveLocation::Zip, there);
  EXPECT_EQ(2u, there.entries.size()) << "the next listing gets a fresh decoder";
  // The pool is shared by the whole process, so the program must not stay changed for later tests.
  pvDecoderPool::Get().SetProgram(std::string());

  // Malformed listings are refused, not trusted.
  const std::string bytes = here.Serialize();
  // The lengths cover no data at all, a cut inside the first few bytes and a listing that lacks
  // just its last byte.
  for (size_t cut : {size_t(0), size_t(3), bytes.size() - 1}) {
    pvArchiveListing parsed;
    EXPECT_FALSE(parsed.Parse(reinterpret_cast<const unsigned char*>(bytes.data()), cut));
  }
}

TEST(ArchiveListing, ZipOfManyEntriesIsIndexedOnce) {
  pvTempDir dir;
  std::vector<pvRawZipMember> members;
  // Entry i holds its own number as text: 12345 is d123/f12345.jpg with the content 12345, so a
  // wrong index entry shows in the bytes.
  for (int i = 0; i < 20000; ++i)
    members.push_back({wxString::Format("d%03d/f%05d.jpg", i / 100, i).ToStdString(),
                       std::to_string(i), false, -1});
  const wxString zip = dir.Join("many.zip");
  ASSERT_TRUE(pvWriteRawZip(zip, members));
  pvArchiveListing listing;
  pvListArchiveHere(zip, pvArchiveLocation::Zip, listing);
  EXPECT_EQ(20000u, listing.entries.size());
  for (int i : {19999, 0, 12345}) {
    std::vector<unsigned char> bytes;
    const pvArchiveRead read =
        pvReadArchiveEntry(zip, pvArchiveLocation::Zip, members[size_t(i)].name, 1000, bytes);
    EXPECT_EQ(pvArchiveRead::Ok, read.outcome);
    EXPECT_EQ(std::to_string(i), std::string(bytes.begin(), bytes.end()));
  }
}

// The archives of the shared samples, every entry of them: listed and read
// under a small limit without a crash, each with an outcome.
TEST(ArchiveRealData, EveryArchiveListsAndEveryMemberReadsOrSaysWhy) {
  const wxString root = pvRealDataDir();
  if (root.empty() || !wxDirExists(root + "/archives")) GTEST_SKIP() << "no shared samples";
  wxArrayString files;
  wxDir::GetAllFiles(root + "/archives", &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
  int listed = 0;
  for (const wxString& file : files) {
    if (file.EndsWith("MANIFEST.txt")) continue;
    SCOPED_TRACE(file);
    pvArchiveLocation::Kind kind = pvArchiveKindOfName(file);
    if (kind == pvArchiveLocation::Plain) kind = pvArchiveLocation::Tar;  // .tar.Z
    pvArchiveListing listing;
    pvListArchive(file, kind, listing);
    EXPECT_NE(pvArchiveListing::Status::Failed, listing.status);
    listed += int(listing.entries.size());
    for (const pvArchiveListing::Entry& entry : listing.entries) {
      std::vector<unsigned char> bytes;
      const pvArchiveRead read = pvReadArchiveEntry(file, kind, entry.name, 1 << 20, bytes);
      EXPECT_LE(bytes.size(), size_t(1) << 20);
      // A file entry may fail for its own reasons, such as passing the 1 MiB limit; an entry of
      // another type must not yield Ok.
      if (entry.type != pvArchiveListing::EntryType::File) {
        EXPECT_NE(pvArchiveRead::Ok, read.outcome) << entry.name;
      }
    }
  }
  // Guards against an empty samples folder, with which the loop would pass without checking
  // anything.
  EXPECT_GT(listed, 30);
}

}  // namespace

namespace {

// A decoder keeps its place in a solid archive between reads; reads in any
// order, repeated or after the archive changed, still get the member asked
// for.
TEST(ArchiveCursor, ReadsInAnyOrderGetTheMemberAskedFor) {
  pvTempDir dir;
  const wxString path = dir.Join("solid.7z");
  std::vector<pvTestMember> members;
  // Picture i is 10 * i pixels wide, so the width tells which member was loaded.
  for (int i = 1; i <= 5; ++i)
    members.push_back({"m" + std::to_string(i) + ".png", PictureBytes("png", 10 * i, 7)});
  ASSERT_TRUE(pvWriteTestArchive(path, "7zip", "", members));
  const wxString url = pvArchiveFileUrl(path);
  // The order goes forward, back, over skipped members and to the same member twice in a row.
  for (int i : {3, 4, 1, 5, 2, 2, 5}) {
    SCOPED_TRACE(i);
    pvBitmapPtr dib(LoadFiBitmap(url + "#7z:m" + std::to_string(i) + ".png", true, 0, 0, 0));
    ASSERT_TRUE(dib);
    EXPECT_EQ(unsigned(10 * i), FreeImage_GetWidth(dib.get()));
  }
  // Rewritten with other pictures under the same names.
  members.clear();
  for (int i = 1; i <= 5; ++i)
    members.push_back({"m" + std::to_string(i) + ".png", PictureBytes("png", 11 * i, 7)});
  ASSERT_TRUE(pvWriteTestArchive(path, "7zip", "", members));
  // m5.png was also the last one read before the rewrite, so a kept place in the old archive would
  // give 50 instead of 55.
  pvBitmapPtr changed(LoadFiBitmap(url + "#7z:m5.png", true, 0, 0, 0));
  ASSERT_TRUE(changed);
  EXPECT_EQ(55u, FreeImage_GetWidth(changed.get()));
}

}  // namespace
