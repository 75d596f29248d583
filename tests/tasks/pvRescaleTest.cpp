/*
 * Tests rescaling in layers: the plain rules for sizes, names and messages, then whole tasks run
 * inside the test process, then the real program started from a shell without a display. The
 * fixture's tests write pictures into a temporary source folder, build a task over them, run it
 * and decode the copies to check size and format. Pictures have to be written before the task is
 * made, because the source is listed at that moment.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/wait.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/pvFreeImage.h"
#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"
#include "engine/pvResample.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"
#include "tasks/pvRescaleCommand.h"
#include "tasks/pvRescaleOutput.h"
#include "tasks/pvRescaleRules.h"
#include "tasks/pvRescaleTask.h"
#include "tasks/pvRescaleThread.h"

namespace {

// The defaults mean a file that is missing or of no known type. A known type with 0 x 0 means that
// the file was recognised but could not be decoded.
struct Decoded {
  int width = 0, height = 0;
  int fif = FIF_UNKNOWN;
};

// What is in a written copy, decoded here (the test's own files).
Decoded Inspect(const wxString& path) {
  Decoded d;
  const std::string bytes = pvPathBytes(path);
  d.fif = FreeImage_GetFileType(bytes.c_str(), 0);
  if (d.fif == FIF_UNKNOWN) return d;
  FIBITMAP* dib = FreeImage_Load(FREE_IMAGE_FORMAT(d.fif), bytes.c_str(), 0);
  if (!dib) return d;
  d.width = int(FreeImage_GetWidth(dib));
  d.height = int(FreeImage_GetHeight(dib));
  FreeImage_Unload(dib);
  return d;
}

// Every file below `folder`, relative, sorted.
wxArrayString Listing(const wxString& folder) {
  wxArrayString files;
  // Hidden names are included so that leftovers starting with a dot are seen too; the flag for
  // folders makes the search go down into them.
  wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
  // The + 1 drops the slash: below "/t/out" the file "/t/out/sub/a.jpg" becomes "sub/a.jpg". The
  // folder must therefore be given without a trailing slash.
  for (wxString& file : files) file = file.Mid(folder.length() + 1);
  files.Sort();
  return files;
}

// The same listing as a vector, which can be compared directly with a list of expected names.
std::vector<wxString> Files(const wxString& folder) {
  const wxArrayString files = Listing(folder);
  return std::vector<wxString>(files.begin(), files.end());
}

// Looks for the mark in the whole relative path, so temporaries in sub-folders are found as well.
bool NoTemporaries(const wxString& folder) {
  for (const wxString& file : Listing(folder))
    if (file.Contains(".pictova-tmp-")) return false;
  return true;
}

class RescaleTest : public testing::Test {
 protected:
  void SetUp() override {
    InitImageLibrary();
    source = dir.MakeDir("src");
    // Only a name: the folder is not created, so a run has to make it. Tests that need older
    // copies in place create it first.
    destination = dir.Join("out");
  }
  // Takes the destination and the list of pictures as they are now, so later changes to either do
  // not reach the task. Fields not set here keep the task's defaults, which the tests below show
  // to be JPG, the exact size and renaming. Sorting fixes the order in which failures are
  // reported.
  pvRescaleTask* NewTask(int width = 640, int height = 480) {
    auto* task = new pvRescaleTask;
    task->sourceText = source;
    task->destinationText = destination;
    task->openTarget = destination;
    task->width = width;
    task->height = height;
    ListImageFiles(source, task->items);
    task->items.Sort();
    return task;
  }
  // Runs a task to its end as the command line does; its exit status.
  // What it writes on standard error goes to `errors` when given.
  int Run(pvRescaleTask* task, std::string* errors = nullptr) {
    FILE* sink = std::fopen("/dev/null", "w");
    // The file has no name and disappears when closed. It is used even when the caller wants no
    // errors, so they do not mix with the test's own output.
    FILE* errorFile = std::tmpfile();
    // The task is not touched after this call, and no test deletes one it has run; a task that was
    // never run is deleted by hand.
    const int status = pvRunRescaleTask(task, sink, false, errorFile);
    std::fclose(sink);
    if (errors) {
      errors->clear();
      // Writing left the position at the end of the file, where reading would return nothing.
      std::rewind(errorFile);
      char buffer[4096];
      size_t got;
      while ((got = std::fread(buffer, 1, sizeof buffer, errorFile)) > 0)
        errors->append(buffer, got);
    }
    std::fclose(errorFile);
    return status;
  }
  wxString Src(const wxString& name) { return source + "/" + name; }
  wxString Out(const wxString& name) { return destination + "/" + name; }

  pvTempDir dir;
  wxString source;
  wxString destination;
};

TEST(RescaleRules, SizesAreReadOnlyWhenTheyAreTwoNumbers) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  };
  // The numbers may be separated by x, X or the multiplication sign, with or without blanks. A
  // zero, a sign, a missing or third number, or a value as large as 99999 refuses the whole text.
  const Case cases[] = {
      {"640 x 480", true, 640, 480},
      {"800x600", true, 800, 600},
      {" 1024 X 768 ", true, 1024, 768},
      {"320 \xC3\x97 240", true, 320, 240},
      {"640", false, 0, 0},
      {"640 x", false, 0, 0},
      {"x 480", false, 0, 0},
      {"0 x 480", false, 0, 0},
      {"-640 x 480", false, 0, 0},
      {"640 x 480 x 3", false, 0, 0},
      {"abc", false, 0, 0},
      {"99999 x 480", false, 0, 0},
      {"Custom...", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int width = 0, height = 0;
    EXPECT_EQ(c.ok, pvParseRescaleSize(wxString::FromUTF8(c.text), &width, &height));
    if (c.ok) {
      EXPECT_EQ(c.width, width);
      EXPECT_EQ(c.height, height);
    }
  }
  EXPECT_EQ("640 x 480", pvFormatRescaleSize(640, 480));
}

TEST(RescaleRules, FiltersAreFoundByLabelOrName) {
  EXPECT_EQ(0, pvFindRescaleFilter("Box"));
  // An ampersand marks the shortcut letter in a label, and the lookup ignores it.
  EXPECT_EQ(0, pvFindRescaleFilter("Bo&x"));
  EXPECT_EQ(3, pvFindRescaleFilter("B-Spline"));
  EXPECT_EQ(3, pvFindRescaleFilter("bspline"));
  EXPECT_EQ(4, pvFindRescaleFilter("Catmull-Rom"));
  EXPECT_EQ(5, pvFindRescaleFilter("lanczos"));
  EXPECT_EQ(-1, pvFindRescaleFilter("Sharpest"));
  EXPECT_EQ(-1, pvFindRescaleFilter(""));
  // Each name has to lead back to its own index, so that a filter written by name is read as the
  // same one.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(i, pvFindRescaleFilter(pvRescaleFilterName(i)));
}

// The size is turned for a picture that is not wider than it is high; a square therefore counts as
// upright and gets 480 x 640.
TEST(RescaleRules, CopiesTakeThePictureOrientation) {
  EXPECT_EQ(wxSize(640, 480), pvRescaleTarget(wxSize(3000, 2000), 640, 480));
  EXPECT_EQ(wxSize(480, 640), pvRescaleTarget(wxSize(2000, 3000), 640, 480));
  EXPECT_EQ(wxSize(480, 640), pvRescaleTarget(wxSize(1000, 1000), 640, 480));
}

TEST(RescaleRules, OutputPathsKeepSubfoldersAndChangeTheExtension) {
  struct Case {
    const char *item, *source, *format, *output;
  };
  // The part below the source is kept and the rest replaced: "/s/sub/a.png" leaves "sub/a.png",
  // which becomes "/d/sub/a.jpg". An item outside the source keeps only its file name, and an
  // empty format drops the extension.
  const Case cases[] = {
      {"/s/sub/a.png", "/s", "JPG", "/d/sub/a.jpg"},
      {"/s/a.png", "/s/", "JPG", "/d/a.jpg"},
      {"/s/a.png", "/s", "", "/d/a"},
      // The extension is written in lower case whatever the format box shows.
      {"/s/a.JPG", "/s", "png", "/d/a.png"},
      {"/s/a.jpg", "/s", "Tif", "/d/a.tif"},
      // The source's name elsewhere in the path is not replaced.
      {"/s/x/s/a.jpg", "/s", "PNG", "/d/x/s/a.png"},
      // A folder whose name only begins like the source is not below it.
      {"/s2/a.png", "/s", "JPG", "/d/a.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(c.output, pvRescaleOutputPath(c.item, c.source, "/d", c.format));
  }
  // The number goes before the extension, or at the end where there is none.
  EXPECT_EQ("/d/a_2.jpg", pvNumberedPath("/d/a.jpg", 2));
  EXPECT_EQ("/d/a_1", pvNumberedPath("/d/a", 1));
}

TEST(RescaleRules, KeptProportionsFitWithinTheSizeInThePictureOrientation) {
  struct Case {
    wxSize picture, exact, within;
  };
  // The size is first turned to the picture's orientation, then the tighter side decides and the
  // other is rounded: 3000 x 2000 gives 640 wide and 2000 * 640 / 3000 = 426.7, so 427. For 10000
  // x 3 the height would be 0.19 and is raised to 1.
  const Case cases[] = {
      {{3000, 2000}, {640, 480}, {640, 427}},  // 3:2 landscape
      {{2000, 3000}, {480, 640}, {427, 640}},  // 3:2 portrait
      {{1600, 1200}, {640, 480}, {640, 480}},  // the box's own proportions
      {{1000, 1000}, {480, 640}, {480, 480}},  // square
      {{1920, 1080}, {640, 480}, {640, 360}},  // 16:9
      {{100, 50}, {640, 480}, {640, 320}},     // smaller: enlarged, as exactly
      {{10000, 3}, {640, 480}, {640, 1}},      // never below one pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wxString::Format("%d x %d", c.picture.x, c.picture.y).ToStdString());
    EXPECT_EQ(c.exact, pvRescaleCopySize(c.picture, 640, 480, false));
    EXPECT_EQ(c.within, pvRescaleCopySize(c.picture, 640, 480, true));
    EXPECT_EQ(c.within, pvRescaleFitTarget(c.picture, 640, 480));
  }
}

TEST(RescaleRules, CopiesNeverLandAmongThePicturesTheyCameFrom) {
  struct Case {
    const char *path, *folder;
    bool in;
  };
  // A folder counts as inside itself, and a match must end at a whole name, so "/s/output" is not
  // in "/s/out". An empty folder name contains nothing.
  const Case cases[] = {
      {"/s/out/a.jpg", "/s/out", true}, {"/s/out/x/a.jpg", "/s/out/", true},
      {"/s/out", "/s/out", true},       {"/s/output/a.jpg", "/s/out", false},
      {"/s/a.jpg", "/s/out", false},    {"/a.jpg", "/", true},
      {"/s/out/a.jpg", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wxString(c.path) + " in " + c.folder);
    EXPECT_EQ(c.in, pvIsInFolder(c.path, c.folder));
  }
  wxArrayString pictures;
  for (const char* path : {"/s/a.jpg", "/s/640 x 480/a.jpg", "/s/640 x 480b/c.jpg"})
    pictures.push_back(path);
  // Removes entries from the given array itself. The neighbour "640 x 480b" stays although its
  // name begins the same way.
  pvDropPicturesInDestination(pictures, "/s/640 x 480");
  EXPECT_EQ("/s/a.jpg,/s/640 x 480b/c.jpg", wxJoin(pictures, ','));

  // The default destination lies beside the source, not inside it.
  struct Default {
    const char *source, *destination;
  };
  // A trailing slash has to go before the size is appended; "/p/Photos/ 640 x 480" would be a
  // folder inside the source.
  for (const Default& d :
       {Default{"/p/Photos", "/p/Photos 640 x 480"}, Default{"/p/Photos/", "/p/Photos 640 x 480"},
        Default{"/", "/640 x 480"}}) {
    SCOPED_TRACE(d.source);
    const wxString destination = pvDefaultRescaleDestination(d.source, "640 x 480");
    EXPECT_EQ(d.destination, destination);
    // Every absolute path lies below "/", so for the root no destination can be outside.
    if (wxString(d.source) != "/") {
      EXPECT_FALSE(pvIsInFolder(destination + "/a.jpg", d.source));
    }
  }
}

TEST(RescaleRules, EveryFailureSaysWhy) {
  struct Case {
    int kind, error;
    const char* reason;
  };
  // The second number is an errno value whose system text ends the sentence; with 0 the kind alone
  // has to explain the failure. The expected texts are the C library's untranslated ones.
  const Case cases[] = {
      {pvManagedTask::kUnreadable, EACCES, "cannot be read: Permission denied"},
      {pvManagedTask::kUnreadable, 0, "cannot be read"},
      {pvRescaleTask::kNotRescaled, 0, "cannot be decoded, or its copy not written in this format"},
      {pvManagedTask::kNoSpace, ENOSPC, "its copy cannot be written: No space left on device"},
      {pvManagedTask::kNotWritable, EROFS, "its copy cannot be written: Read-only file system"},
      {pvManagedTask::kNotWritable, 0,
       "its copy cannot be written: the destination is not writable"},
      {pvManagedTask::kWriteFailed, EIO, "its copy cannot be written: Input/output error"},
      {pvManagedTask::kWriteFailed, 0, "its copy cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(c.reason, pvRescaleFailureReason(c.kind, c.error));
  }
}

TEST(RescaleRules, OnlyWritableFormatsAreOffered) {
  // This test has no fixture to set up the library, and the formats can only be asked for after
  // that.
  InitImageLibrary();
  const wxArrayString formats = pvWritableExtensions();
  EXPECT_NE(wxNOT_FOUND, formats.Index("JPG"));
  EXPECT_NE(wxNOT_FOUND, formats.Index("PNG"));
  EXPECT_EQ(wxNOT_FOUND, formats.Index("PCX")) << "read but not written";
  EXPECT_FALSE(pvIsWritableExtension("PCX"));
  EXPECT_FALSE(pvIsWritableExtension("TXT"));
}

TEST_F(RescaleTest, EachPictureGetsTheSizeInItsOrientationAndSubfoldersAreKept) {
  ASSERT_TRUE(pvWritePicture(Src("wide.jpg"), 3000, 2000));
  ASSERT_TRUE(pvWritePicture(Src("tall.png"), 2000, 3000));
  ASSERT_TRUE(pvWritePicture(Src("square.bmp"), 1000, 1000));
  wxFileName::Mkdir(Src("sub"));
  ASSERT_TRUE(pvWritePicture(Src("sub/a.png"), 1600, 1200));
  EXPECT_EQ(0, Run(NewTask()));
  EXPECT_EQ((std::vector<wxString>{"square.jpg", "sub/a.jpg", "tall.jpg", "wide.jpg"}),
            Files(destination));
  struct Case {
    const char* name;
    int width, height;
  };
  for (const Case& c : {Case{"wide.jpg", 640, 480}, Case{"tall.jpg", 480, 640},
                        Case{"square.jpg", 480, 640}, Case{"sub/a.jpg", 640, 480}}) {
    SCOPED_TRACE(c.name);
    const Decoded d = Inspect(Out(c.name));
    EXPECT_EQ(FIF_JPEG, d.fif);
    EXPECT_EQ(c.width, d.width);
    EXPECT_EQ(c.height, d.height);
  }
  // The copies keep their picture: the top left quadrant stays red.
  FIBITMAP* copy = FreeImage_Load(FIF_JPEG, pvPathBytes(Out("wide.jpg")).c_str(), 0);
  ASSERT_TRUE(copy);
  RGBQUAD pixel{};
  // FreeImage counts rows from the bottom, so with 480 rows 479 - 10 is row 10 counted from the
  // top.
  FreeImage_GetPixelColor(copy, 10, 479 - 10, &pixel);  // bottom-up rows
  // Bounds instead of exact values, because JPEG coding shifts colours a little.
  EXPECT_GT(pixel.rgbRed, 200);
  EXPECT_LT(pixel.rgbGreen, 60);
  FreeImage_Unload(copy);
}

TEST_F(RescaleTest, KeptProportionsLeaveACircleRound) {
  ASSERT_TRUE(pvWritePicture(Src("photo.jpg"), 3000, 2000));
  struct Case {
    bool keep;
    int width, height;
  };
  for (const Case& c : {Case{false, 640, 480}, Case{true, 640, 427}}) {
    SCOPED_TRACE(c.keep);
    pvRescaleTask* task = NewTask();
    task->keepProportions = c.keep;
    // The second round finds the first one's copy. With the default renaming it would write
    // photo_1.jpg, and the check would read the old 640 x 480 file again.
    task->whenExists = pvRescaleTask::kOverwrite;
    EXPECT_EQ(0, Run(task));
    const Decoded d = Inspect(Out("photo.jpg"));
    EXPECT_EQ(c.width, d.width);
    EXPECT_EQ(c.height, d.height);
  }
}

TEST_F(RescaleTest, EveryWritableFormatIsWritten) {
  ASSERT_TRUE(pvWritePicture(Src("a.jpg"), 1200, 900));
  for (const char* format : {"PNG", "BMP", "TIF", "GIF", "PPM", "TGA", "WEBP", "JP2"}) {
    SCOPED_TRACE(format);
    // Which formats can be written depends on the FreeImage library in use, so one it cannot write
    // is passed over.
    if (!pvIsWritableExtension(format)) continue;
    pvRescaleTask* task = NewTask(320, 240);
    task->format = format;
    task->whenExists = pvRescaleTask::kOverwrite;
    EXPECT_EQ(0, Run(task));
    const Decoded d = Inspect(Out(wxString("a.") + wxString(format).Lower()));
    // Checks that the copy is recognised as some picture format, not that it is the one asked for.
    EXPECT_NE(FIF_UNKNOWN, d.fif);
    EXPECT_EQ(320, d.width);
    EXPECT_EQ(240, d.height);
  }
  EXPECT_TRUE(NoTemporaries(destination));
}

TEST_F(RescaleTest, EveryFilterComesCloseToARescaleOfTheWholePicture) {
  ASSERT_TRUE(pvWritePicture(Src("a.jpg"), 4000, 3000));
  FIBITMAP* full = pvLoadFiBitmapInProcess(Src("a.jpg"), false, 0, 0, 0);
  ASSERT_TRUE(full);
  for (int filter = 0; filter < 6; ++filter) {
    SCOPED_TRACE(filter);
    // The reference scales the fully loaded picture in one step. The copy from LoadRescaled need
    // not match it byte for byte, only closely.
    FIBITMAP* reference = FreeImage_Rescale(full, 640, 480, FREE_IMAGE_FILTER(filter));
    FIBITMAP* ours = pvRescaleThread::LoadRescaled(Src("a.jpg"), 640, 480, filter);
    ASSERT_TRUE(reference && ours);
    ASSERT_EQ(640u, FreeImage_GetWidth(ours));
    ASSERT_EQ(480u, FreeImage_GetHeight(ours));
    double squares = 0;
    for (unsigned y = 0; y < 480; ++y) {
      const BYTE* a = FreeImage_GetScanLine(reference, y);
      const BYTE* b = FreeImage_GetScanLine(ours, y);
      // Walks the bytes of a row, three to a pixel, so both pictures must have 24 bits per pixel.
      // The bytes are widened to int before subtracting, so a negative difference does not wrap.
      for (unsigned x = 0; x < 640 * 3; ++x) squares += (a[x] - b[x]) * (a[x] - b[x]);
    }
    const double mse = squares / (640 * 480 * 3);
    // Peak signal-to-noise ratio in decibels. Equal pictures would divide by zero and get 99
    // instead; the 40 required below means a mean squared error under about 6.5.
    const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    EXPECT_GT(psnr, 40.0);
    FreeImage_Unload(reference);
    FreeImage_Unload(ours);
  }
  FreeImage_Unload(full);
}

TEST_F(RescaleTest, SkipLeavesExistingCopiesAlone) {
  ASSERT_TRUE(pvWritePicture(Src("a.jpg"), 800, 600));
  ASSERT_TRUE(pvWritePicture(Src("b.jpg"), 800, 600));
  wxFileName::Mkdir(destination);
  // Content that is no picture shows at once whether the run has touched the file.
  ASSERT_TRUE(pvWriteFile(Out("a.jpg"), "not a picture, but the user's"));
  pvRescaleTask* task = NewTask(320, 240);
  task->whenExists = pvRescaleTask::kSkip;
  EXPECT_EQ(0, Run(task)) << "a skipped copy is no failure";
  EXPECT_EQ("not a picture, but the user's", pvReadFile(Out("a.jpg")));
  EXPECT_EQ(320, Inspect(Out("b.jpg")).width);
  EXPECT_TRUE(NoTemporaries(destination));
}

TEST_F(RescaleTest, OverwriteReplacesExistingCopies) {
  ASSERT_TRUE(pvWritePicture(Src("a.jpg"), 800, 600));
  wxFileName::Mkdir(destination);
  ASSERT_TRUE(pvWriteFile(Out("a.jpg"), "old"));
  pvRescaleTask* task = NewTask(320, 240);
  task->whenExists = pvRescaleTask::kOverwrite;
  EXPECT_EQ(0, Run(task));
  EXPECT_EQ(320, Inspect(Out("a.jpg")).width);
  // Exactly one file: neither a numbered second copy nor a temporary is left beside it.
  EXPECT_EQ((std::vector<wxString>{"a.jpg"}), Files(destination));
}

TEST_F(RescaleTest, AutoRenameTakesTheFirstFreeNumber) {
  ASSERT_TRUE(pvWritePicture(Src("a.jpg"), 800, 600));
  wxFileName::Mkdir(destination);
  ASSERT_TRUE(pvWriteFile(Out("a.jpg"), "first"));
  ASSERT_TRUE(pvWriteFile(Out("a_1.jpg"), "second"));
  // No choice for existing files is set, so the default applies: a.jpg and a_1.jpg are taken and
  // the copy becomes a_2.jpg.
  EXPECT_EQ(0, Run(NewTask(320, 240)));
  EXPECT_EQ("first", pvReadFile(Out("a.jpg")));
  EXPECT_EQ("second", pvReadFile(Out("a_1.jpg")));
  EXPECT_EQ(320, Inspect(Out("a_2.jpg")).width);
}

TEST_F(RescaleTest, PicturesThatCannotBeDecodedAreCountedAndTheRestDone) {
  ASSERT_TRUE(pvWritePicture(Src("a.jpg"), 800, 600));
  ASSERT_TRUE(pvWriteFile(Src("b.jpg"), "this is no JPEG at all"));
  std::string truncated = pvReadFile(Src("a.jpg")).substr(0, 20);
  // Begins with the PNG signature but goes on with the first 20 bytes of a JPEG, so it looks like
  // a PNG and fails only when decoded.
  ASSERT_TRUE(pvWriteFile(Src("c.png"), "\x89PNG\r\n\x1a\n" + truncated));
  ASSERT_TRUE(pvWritePicture(Src("d.png"), 600, 800));
  pvRescaleTask* task = NewTask(320, 240);
  bool stop = false;
  // Called directly to see the result code. A bad picture must leave stop unset, or the pictures
  // after it would not be done.
  EXPECT_EQ(pvRescaleTask::kNotRescaled,
            pvRescaleThread::RescalePicture(*task, Src("b.jpg"), &stop));
  EXPECT_FALSE(stop);
  std::string errors;
  // The status is 1 although both good pictures are written.
  EXPECT_EQ(1, Run(task, &errors));
  EXPECT_EQ((std::vector<wxString>{"a.jpg", "d.jpg"}), Files(destination));
  // Each failed picture is named on a line of its own, with the reason.
  const std::string reason = ": cannot be decoded, or its copy not written in this format\n";
  // b.jpg comes before c.png because NewTask sorted the pictures.
  EXPECT_EQ("pictova: " + std::string(Src("b.jpg").utf8_str()) + reason +
                "pictova: " + std::string(Src("c.png").utf8_str()) + reason,
            errors);
  EXPECT_EQ(240, Inspect(Out("d.jpg")).width);
}

TEST_F(RescaleTest, ADestinationThatCannotBeMadeFailsTheTaskWithoutLeftovers) {
  ASSERT_TRUE(pvWritePicture(Src("a.jpg"), 800, 600));
  ASSERT_TRUE(pvWritePicture(Src("b.jpg"), 800, 600));
  // A plain file where a parent folder is needed makes creating the destination fail for root too,
  // which permission bits would not.
  ASSERT_TRUE(pvWriteFile(dir.Join("file"), "a file, not a folder"));
  // Has to be changed before NewTask copies it into the task.
  destination = dir.Join("file/out");
  pvRescaleTask* task = NewTask(320, 240);
  bool stop = false;
  EXPECT_EQ(pvManagedTask::kNotWritable,
            pvRescaleThread::RescalePicture(*task, Src("a.jpg"), &stop));
  // The destination would fail for each further picture in the same way, so this kind of failure
  // ends the task, unlike a picture that cannot be decoded.
  EXPECT_TRUE(stop);
  EXPECT_EQ(1, Run(task));
  EXPECT_EQ("a file, not a folder", pvReadFile(dir.Join("file")));
  EXPECT_TRUE(NoTemporaries(dir.Path()));
}

TEST_F(RescaleTest, UnreadablePicturesAreReportedAsSuch) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ASSERT_TRUE(pvWritePicture(Src("a.jpg"), 800, 600));
  chmod(pvPathBytes(Src("a.jpg")).c_str(), 0);
  pvRescaleTask* task = NewTask(320, 240);
  bool stop = false;
  EXPECT_EQ(pvManagedTask::kUnreadable,
            pvRescaleThread::RescalePicture(*task, Src("a.jpg"), &stop));
  delete task;
}

TEST_F(RescaleTest, TheCommandLineIsReadOrRefusedWithAReason) {
  ASSERT_TRUE(pvWritePicture(Src("a.jpg"), 800, 600));
  struct Case {
    std::vector<const char*> args;
    const char* error;  // a part of the reason; null when accepted
  };
  // The cases hold raw pointers into these two strings, so both must stay alive and unchanged
  // while the cases are used.
  const std::string src = std::string(source.utf8_str());
  const std::string out = std::string(destination.utf8_str());
  const Case cases[] = {
      {{"--size", "320x240", src.c_str(), out.c_str()}, nullptr},
      {{"--size", "320x240", "--exact", src.c_str(), out.c_str()}, nullptr},
      {{"--size", "320 x 240", "--filter", "lanczos", "--format", "png", "--exists", "skip",
        src.c_str(), out.c_str()},
       nullptr},
      {{"--size", "320", src.c_str(), out.c_str()}, "WIDTHxHEIGHT"},
      {{"--size", "320x240", "--filter", "sharp", src.c_str(), out.c_str()}, "unknown filter"},
      {{"--size", "320x240", "--format", "pcx", src.c_str(), out.c_str()}, "cannot write"},
      {{"--size", "320x240", "--exists", "maybe", src.c_str(), out.c_str()}, "--exists"},
      {{src.c_str(), out.c_str()}, "--size"},
      {{"--size", "320x240", src.c_str()}, "destination"},
      {{"--size", "320x240", "/no/such/folder", out.c_str()}, "not a folder"},
      {{"--size"}, "needs a value"},
      {{"--sizes", "1x1", src.c_str(), out.c_str()}, "unknown option"},
  };
  for (const Case& c : cases) {
    wxArrayString args;
    for (const char* a : c.args) args.push_back(wxString::FromUTF8(a));
    SCOPED_TRACE(wxJoin(args, ' ').ToStdString());
    // A new task for each case, so that no option carries over from the one before.
    pvRescaleTask task;
    wxString error;
    const bool ok = pvParseRescaleArguments(args, task, &error);
    EXPECT_EQ(c.error == nullptr, ok) << error;
    if (c.error) {
      EXPECT_TRUE(error.Contains(c.error)) << error;
    }
    if (ok) {
      EXPECT_EQ(1u, task.items.size());
      EXPECT_EQ(320, task.width);
      // Searching for a std::string compares the text of the arguments; a plain literal would
      // compare pointers. Without --exact the command line keeps the proportions, whereas a task
      // made in code starts with the exact size.
      EXPECT_EQ(std::find(c.args.begin(), c.args.end(), std::string("--exact")) == c.args.end(),
                task.keepProportions)
          << "within the size unless --exact";
    }
  }
}

}  // namespace

namespace {

// The real program, as a user on a server runs it: no display at all.
TEST(RescaleCommand, WritesTheCopiesWithoutADisplayAndFailsOnABadPicture) {
  pvTempDir dir;
  const wxString source = dir.MakeDir("photos");
  wxFileName::Mkdir(source + "/2024");
  ASSERT_TRUE(pvWritePicture(source + "/a.jpg", 1600, 1200));
  ASSERT_TRUE(pvWritePicture(source + "/2024/b.png", 900, 1200));
  const wxString out = dir.Join("small");
  const auto run = [&](const wxString& options) {
    // Both display variables are removed, and output and errors go to one log that each run starts
    // anew, so a check sees only the latest run. The paths stand in single quotes and must not
    // contain one.
    const wxString command =
        wxString::Format("env -u DISPLAY -u WAYLAND_DISPLAY '%s' rescale %s '%s' '%s' > '%s' 2>&1",
                         PV_PICTOVA_PATH, options, source, out, dir.Join("log.txt"));
    const int status = std::system(command.utf8_str());
    // A program ended by a signal gives -1, which matches none of the expected statuses.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(0, run("--size 320x240 --filter lanczos")) << pvReadFile(dir.Join("log.txt"));
  // The count includes the picture in the sub-folder.
  EXPECT_NE(std::string::npos, pvReadFile(dir.Join("log.txt")).find("2/2 pictures"));
  Decoded a = Inspect(out + "/a.jpg");
  EXPECT_EQ(320, a.width);
  EXPECT_EQ(240, a.height);
  Decoded b = Inspect(out + "/2024/b.jpg");
  EXPECT_EQ(240, b.width);
  EXPECT_EQ(320, b.height);

  ASSERT_TRUE(pvWriteFile(source + "/broken.jpg", "not a picture"));
  EXPECT_EQ(1, run("--size 320x240 --format png --exists overwrite"));
  EXPECT_NE(std::string::npos,
            pvReadFile(dir.Join("log.txt")).find("Some files cannot be rescaled."));
  EXPECT_NE(std::string::npos, pvReadFile(dir.Join("log.txt"))
                                   .find("pictova: " + std::string(source.utf8_str()) +
                                         "/broken.jpg: cannot be decoded"))
      << pvReadFile(dir.Join("log.txt"));
  // The good pictures are still written when the run ends with status 1.
  EXPECT_EQ(320, Inspect(out + "/a.png").width);
  // A 3:2 photo keeps its proportions unless --exact is given.
  ASSERT_TRUE(wxRemoveFile(source + "/broken.jpg"));
  // Replaces the 4:3 picture, whose copy would have the same size with and without --exact. The
  // broken file had to go first for the status to be 0 again.
  ASSERT_TRUE(pvWritePicture(source + "/a.jpg", 3000, 2000));
  for (const char* exact : {"", "--exact"}) {
    SCOPED_TRACE(exact);
    EXPECT_EQ(0, run(wxString("--size 640x480 --exists overwrite ") + exact))
        << pvReadFile(dir.Join("log.txt"));
    const Decoded photo = Inspect(out + "/a.jpg");
    EXPECT_EQ(640, photo.width);
    // Kept proportions give 2000 * 640 / 3000 = 426.7, so 427; --exact stretches the photo to the
    // full 480.
    EXPECT_EQ(*exact ? 480 : 427, photo.height);
  }
  // Usage errors exit 2, help 0; each with its text.
  struct Usage {
    const char* options;
    int status;
    const char* text;
  };
  // Status 2 keeps a wrong command line apart from the 1 for pictures that failed. Help wins over
  // an otherwise complete command, as the last case shows.
  for (const Usage& u : {Usage{"--size big", 2, "WIDTHxHEIGHT"},
                         Usage{"--size 320x240 --filter sharp", 2, "unknown filter \"sharp\""},
                         Usage{"--help", 0, "Usage: pictova rescale --size WxH [--exact]"},
                         Usage{"--size 320x240 -h", 0, "  --exact "}}) {
    SCOPED_TRACE(u.options);
    EXPECT_EQ(u.status, run(u.options));
    EXPECT_NE(std::string::npos, pvReadFile(dir.Join("log.txt")).find(u.text))
        << pvReadFile(dir.Join("log.txt"));
  }
}

}  // namespace
