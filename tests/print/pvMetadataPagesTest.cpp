/*
 * Checks how the tags of a FreeImage bitmap become text pages and how such a page is split back
 * into rows. The tests attach tags to a small blank bitmap and collect its pages as one flat
 * array, where a model's name is followed by its text. A text holds one line per tag, with key,
 * value and description separated by tabs, so tabs and line breaks inside a field have to be
 * replaced before the line is built. The last test loads real camera JPEGs and compares their
 * pages with what exiftool reads; it is skipped where the samples or the tool are missing.
 */
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <memory>
#include <string>

#include "engine/pvFreeImage.h"
#include "engine/pvPathBytes.h"
#include "print/pvMetadataPages.h"
#include "support/pvFixtures.h"

namespace {

struct BitmapDeleter {
  // unique_ptr calls this only for a pointer that is not null, so a failed load needs no check
  // here.
  void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

Bitmap Blank() { return Bitmap(FreeImage_Allocate(4, 4, 24)); }

// An ASCII tag with a description, as the library's readers make them.
void AddTag(FIBITMAP* dib, FREE_IMAGE_MDMODEL model, const char* key, const std::string& value,
            const char* description = nullptr) {
  FITAG* tag = FreeImage_CreateTag();
  // Counts the closing zero byte as well: "hello" gives 6. An ASCII element is one byte wide, so
  // the same number serves as count and length.
  const DWORD length = DWORD(value.size() + 1);
  ASSERT_TRUE(FreeImage_SetTagKey(tag, key));
  ASSERT_TRUE(FreeImage_SetTagType(tag, FIDT_ASCII));
  ASSERT_TRUE(FreeImage_SetTagCount(tag, length));
  ASSERT_TRUE(FreeImage_SetTagLength(tag, length));
  // Has to follow type, count and length, because FreeImage uses them to check the value and to
  // copy it into the tag.
  ASSERT_TRUE(FreeImage_SetTagValue(tag, value.c_str()));
  if (description) {
    ASSERT_TRUE(FreeImage_SetTagDescription(tag, description));
  }
  // The bitmap stores its own clone of the tag, so the one created here still belongs to this
  // function and is deleted afterwards.
  ASSERT_TRUE(FreeImage_SetMetadata(model, dib, key, tag));
  FreeImage_DeleteTag(tag);
}

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

TEST(pvMetadataPages, ABitmapWithoutTagsHasNoPage) {
  Bitmap dib = Blank();
  EXPECT_TRUE(pvCollectMetadataPages(dib.get()).empty());
  EXPECT_TRUE(pvCollectMetadataPages(nullptr).empty());
}

TEST(pvMetadataPages, OnePairPerModelWithTagsInModelOrder) {
  Bitmap dib = Blank();
  // GPS is attached before Main and Comments, so the expected order can only come from the model
  // numbers 1, 3 and 0, not from the order of insertion.
  AddTag(dib.get(), FIMD_EXIF_GPS, "GPSLatitudeRef", "N", "North or south");
  AddTag(dib.get(), FIMD_EXIF_MAIN, "Make", "Canon", "Camera maker");
  AddTag(dib.get(), FIMD_EXIF_MAIN, "Model", "Canon EOS 40D");
  AddTag(dib.get(), FIMD_COMMENTS, "Comment", "hello");
  AddTag(dib.get(), FIMD_CUSTOM, "Private", "not shown");
  const wxArrayString pairs = pvCollectMetadataPages(dib.get());
  // Three models with a name and a text each make 6 entries; the tag in the custom model adds
  // none.
  ASSERT_EQ(6u, pairs.size());
  EXPECT_EQ("Comments", Utf8(pairs[0]));
  EXPECT_EQ("Comment\thello\t\n", Utf8(pairs[1]));
  EXPECT_EQ("Main", Utf8(pairs[2]));
  // Main holds two tags, and searching for each line leaves their order open. The pages with one
  // tag are compared whole.
  EXPECT_NE(wxNOT_FOUND, pairs[3].Find("Make\tCanon\tCamera maker\n"));
  EXPECT_NE(wxNOT_FOUND, pairs[3].Find("Model\tCanon EOS 40D\t\n"));
  EXPECT_EQ("GPS", Utf8(pairs[4]));
  EXPECT_EQ("GPSLatitudeRef\tN\tNorth or south\n", Utf8(pairs[5]));
}

TEST(pvMetadataPages, TheEnginesSizeMarkersAreNotTheFilesMetadata) {
  Bitmap dib = Blank();
  AddTag(dib.get(), FIMD_COMMENTS, "OriginalJPEGWidth", "4000");
  AddTag(dib.get(), FIMD_COMMENTS, "OriginalJPEGHeight", "3000");
  // A model holding nothing but the markers must not produce an empty page.
  EXPECT_TRUE(pvCollectMetadataPages(dib.get()).empty());
  AddTag(dib.get(), FIMD_COMMENTS, "Comment", "kept");
  const wxArrayString pairs = pvCollectMetadataPages(dib.get());
  ASSERT_EQ(2u, pairs.size());
  EXPECT_EQ("Comment\tkept\t\n", Utf8(pairs[1]));
}

TEST(pvMetadataPages, AModelEmptiedAgainShowsNothing) {
  Bitmap dib = Blank();
  AddTag(dib.get(), FIMD_IPTC, "Keywords", "gone");
  // A null tag removes the key from the model, which leaves a bitmap that once had IPTC data but
  // now counts 0 tags.
  ASSERT_TRUE(FreeImage_SetMetadata(FIMD_IPTC, dib.get(), "Keywords", nullptr));
  EXPECT_EQ(0u, FreeImage_GetMetadataCount(FIMD_IPTC, dib.get()));
  EXPECT_TRUE(pvReadMetadataModel(dib.get(), FIMD_IPTC).empty());
  EXPECT_TRUE(pvCollectMetadataPages(dib.get()).empty());
}

TEST(pvMetadataPages, FieldTextsKeepTheLineFormat) {
  EXPECT_EQ("", Utf8(pvMetadataFieldText(nullptr)));
  EXPECT_EQ("", Utf8(pvMetadataFieldText("")));
  // A run of separators becomes a single space and a trailing one vanishes: the tab gives one
  // space, the three characters \r\n\n give one, and the last \n gives nothing.
  EXPECT_EQ("a b c", Utf8(pvMetadataFieldText("a\tb\r\n\nc\n")));
  EXPECT_EQ(
      "Gr\xC3\xBC\xC3\x9F"
      "e",
      Utf8(pvMetadataFieldText("Gr\xC3\xBC\xC3\x9F"
                               "e")));
  // Not UTF-8: read as Latin-1 rather than dropped.
  EXPECT_EQ(
      "Gr\xC3\xBC\xC3\x9F"
      "e",
      Utf8(pvMetadataFieldText("Gr\xFC\xDF"
                               "e")));

  Bitmap dib = Blank();
  AddTag(dib.get(), FIMD_COMMENTS, "Comment", "two\tfields\nand lines");
  const wxArrayString pairs = pvCollectMetadataPages(dib.get());
  ASSERT_EQ(2u, pairs.size());
  EXPECT_EQ("Comment\ttwo fields and lines\t\n", Utf8(pairs[1]));
}

TEST(pvMetadataPages, PageTextsSplitIntoThreeFieldsPerLine) {
  // Seven lines give five rows. The two empty ones are skipped, while the line of two tabs is kept
  // as a row of three empty fields; missing fields are filled with empty texts.
  const auto rows =
      pvParseMetadataPage("a\tb\tc\n\n\nkey\t\tdescription\nonly\tvalue\nalone\n\t\t\n");
  ASSERT_EQ(5u, rows.size());
  const char* expected[5][3] = {{"a", "b", "c"},
                                {"key", "", "description"},
                                {"only", "value", ""},
                                {"alone", "", ""},
                                {"", "", ""}};
  for (size_t i = 0; i < rows.size(); ++i)
    for (int f = 0; f < 3; ++f) EXPECT_EQ(expected[i][f], Utf8(rows[i][f])) << i << "/" << f;
  EXPECT_TRUE(pvParseMetadataPage("").empty());
  // A third tab stays in the description.
  EXPECT_EQ("c\td", Utf8(pvParseMetadataPage("a\tb\tc\td")[0][2]));
}

// What exiftool says of one tag of `path`, or empty.
wxString ExifToolValue(const wxString& path, const wxString& tag) {
  wxArrayString output, errors;
  const wxString command = "exiftool -s -s -s -" + tag + " \"" + path + "\"";
  // A failed run and a tag the file lacks both come back empty, which the caller takes as nothing
  // to compare.
  if (wxExecute(command, output, errors, wxEXEC_SYNC | wxEXEC_NODISABLE) != 0 || output.empty())
    return wxString();
  return output[0];
}

// The Main page of real camera JPEGs names the camera as exiftool does.
TEST(pvMetadataPages, RealCameraJpegsShowTheirMakeAndModel) {
  const wxString folder = pvRealDataDir();
  if (folder.empty()) GTEST_SKIP() << "no real-world samples here";
  if (!wxFileName::IsFileExecutable("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool is missing";
  wxArrayString files;
  wxDir::GetAllFiles(folder + "/photos/exif-samples/cameras", &files, "*.jpg", wxDIR_FILES);
  ASSERT_FALSE(files.empty());
  int compared = 0;
  for (const wxString& file : files) {
    SCOPED_TRACE(Utf8(file));
    Bitmap dib(FreeImage_Load(FIF_JPEG, pvPathBytes(file).c_str(), JPEG_DEFAULT));
    ASSERT_TRUE(dib);
    const wxString make = ExifToolValue(file, "Make");
    const wxString model = ExifToolValue(file, "Model");
    if (make.empty() || model.empty()) continue;
    const wxArrayString pairs = pvCollectMetadataPages(dib.get());
    const int main = pairs.Index("Main");
    ASSERT_NE(wxNOT_FOUND, main);
    // The name's index plus one is the page text. The tab after the value pins its end, so a
    // longer value that merely starts the same does not match.
    EXPECT_NE(wxNOT_FOUND, pairs[main + 1].Find("Make\t" + make + "\t"));
    EXPECT_NE(wxNOT_FOUND, pairs[main + 1].Find("Model\t" + model + "\t"));
    ++compared;
  }
  // Files without make or model are passed over above; this floor keeps the test from succeeding
  // with hardly anything compared.
  EXPECT_GE(compared, 5);
}

}  // namespace
