// The metadata sheet on the real main window: one page per metadata model
// of the shown picture, in model order, and a status text where there is
// nothing to show.

#include <wx/bookctrl.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "../frame/pvFrameCommandsTestSupport.h"
#include "engine/pvImageEngine.h"
#include "print/pvMetaSheetDialog.h"
#include "pvPrintTestSupport.h"
#include "support/pvFixtures.h"

namespace {

// What the sheet showed.
struct SheetSeen {
  bool shown = false;
  std::string title;
  std::vector<std::string> pages;
  // Rows per page: tag, value, description.
  std::vector<std::vector<std::vector<std::string>>> rows;
  // Starts true and is ANDed with what each grid reports, so one editable grid turns it false for
  // good. A sheet without grids leaves it true; rowLabels works the other way round, from false
  // with OR.
  bool readOnly = true;
  bool rowLabels = false;
  std::vector<std::string> headings;

  // The value of `tag` on page `page`, or "(none)".
  std::string Value(const std::string& page, const std::string& tag, int column = 1) const {
    // pages and rows run in parallel, so index p serves both. The first row with the tag wins, and
    // "(none)" keeps a missing tag apart from one whose value is empty. Column 1 is the value and
    // column 2 the description.
    for (size_t p = 0; p < pages.size(); ++p)
      if (pages[p] == page)
        for (const auto& row : rows[p])
          if (row[0] == tag) return row[size_t(column)];
    return "(none)";
  }
};

class pvExpectSheet : public wxExpectModalBase<pvMetaSheetDialog, pvExpectSheet> {
 public:
  explicit pvExpectSheet(SheetSeen* seen) : seen(seen) {}

 protected:
  // Runs in place of the modal loop and is const, so its findings go out through the pointer. The
  // SheetSeen must therefore outlive the command that opens the sheet.
  int OnInvoked(pvMetaSheetDialog* sheet) const override {
    seen->shown = true;
    seen->title = pvUtf8(sheet->GetTitle());
    wxBookCtrlBase* book = sheet->GetBookCtrl();
    for (size_t page = 0; page < book->GetPageCount(); ++page) {
      seen->pages.push_back(pvUtf8(book->GetPageText(page)));
      wxGrid* grid = sheet->GetGrid(page);
      std::vector<std::vector<std::string>> rows;
      if (grid) {
        seen->readOnly = seen->readOnly && !grid->IsEditable();
        seen->rowLabels = seen->rowLabels || grid->GetRowLabelSize() > 0;
        // Headings come from the first grid that has columns; later grids are not compared with
        // it.
        if (seen->headings.empty())
          for (int c = 0; c < grid->GetNumberCols(); ++c)
            seen->headings.push_back(pvUtf8(grid->GetColLabelValue(c)));
        for (int r = 0; r < grid->GetNumberRows(); ++r)
          rows.push_back({pvUtf8(grid->GetCellValue(r, 0)), pvUtf8(grid->GetCellValue(r, 1)),
                          pvUtf8(grid->GetCellValue(r, 2))});
      }
      // Pushed even when the page has no grid, since Value() relies on rows having one entry per
      // page.
      seen->rows.push_back(rows);
    }
    return wxID_OK;
  }
  wxString GetDefaultDescription() const override { return "the metadata sheet"; }

 private:
  SheetSeen* seen;
};

// True only for exit code 0; a program that cannot be started gives -1. The overwrite option keeps
// exiftool from leaving a backup copy beside the picture, and wxEXEC_NODISABLE leaves the
// application's windows enabled during the wait.
bool RunExifTool(const wxString& arguments) {
  wxArrayString output, errors;
  return wxExecute("exiftool -q -overwrite_original " + arguments, output, errors,
                   wxEXEC_SYNC | wxEXEC_NODISABLE) == 0;
}

}  // namespace

class pvMetaSheetTest : public pvFrameCommandsTest {
 protected:
  // The command opens the sheet modally, so seen is filled by the time wxTEST_DIALOG ends. That
  // macro also fails the test if no sheet comes up.
  SheetSeen ShowSheet() {
    SheetSeen seen;
    wxTEST_DIALOG(frame->Action(pvID_METADATA), pvExpectSheet(&seen));
    return seen;
  }

  // A camera JPEG made here: Exif with make and model, GPS and a comment.
  wxString CameraJpeg(const wxString& name) {
    const wxString path = dir.Join(name);
    EXPECT_TRUE(pvWritePicture(path, 320, 240));
    // The empty Software assignment removes that tag. Latitude and longitude are stored unsigned
    // in Exif, which is why the N and E references are written as tags of their own.
    EXPECT_TRUE(
        RunExifTool("-Make=TestMaker \"-Model=Test Model 1\" \"-Comment=a comment\" "
                    "-GPSLatitude=47.5 -GPSLatitudeRef=N -GPSLongitude=8.25 "
                    "-GPSLongitudeRef=E -ExposureTime=0.01 -Software= \"" +
                    path + "\""));
    return path;
  }

  void SetUp() override {
    pvFrameCommandsTest::SetUp();
    // The check comes after the base SetUp because gtest still runs TearDown for a skipped test,
    // and TearDown needs a complete fixture.
    if (!wxFileName::IsFileExecutable("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool is missing";
  }
};

TEST_F(pvMetaSheetTest, ACameraJpegShowsOnePagePerModelInModelOrder) {
  const wxString path = CameraJpeg("camera.jpg");
  ShowPicture(path);
  const SheetSeen seen = ShowSheet();
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ("Exif-" + pvUtf8(path), seen.title);
  // Pages in model order, each a model that has tags, none twice.
  int last = -1;
  // Turns each page name back into its model number and wants the numbers to rise strictly.
  // Comments, Main, GPS gives 0, 1, 3 and passes; a repeated page fails, and so does an unknown
  // name, which stays at -1.
  for (const std::string& page : seen.pages) {
    int model = -1;
    for (int m = 0; m <= 9; ++m)
      if (pvUtf8(GetMetadataModelName(m)) == page) model = m;
    EXPECT_GT(model, last) << page;
    last = model;
  }
  // Must be fatal, as the next lines index the first pages directly.
  ASSERT_GE(seen.pages.size(), 3u);
  EXPECT_EQ("Comments", seen.pages[0]);
  EXPECT_EQ("Main", seen.pages[1]);
  EXPECT_NE(seen.pages.end(), std::find(seen.pages.begin(), seen.pages.end(), "GPS"));
  EXPECT_EQ("a comment", seen.Value("Comments", "Comment"));
  EXPECT_EQ("TestMaker", seen.Value("Main", "Make"));
  EXPECT_EQ("Test Model 1", seen.Value("Main", "Model"));
  EXPECT_NE("", seen.Value("Main", "Make", 2)) << "a description";
  EXPECT_EQ("N", seen.Value("GPS", "GPSLatitudeRef"));
  EXPECT_EQ(std::vector<std::string>({"Tag", "Value", "Description"}), seen.headings);
  EXPECT_TRUE(seen.readOnly);
  EXPECT_FALSE(seen.rowLabels);
  // No page holds the engine's own size markers.
  EXPECT_EQ("(none)", seen.Value("Comments", "OriginalJPEGWidth"));
}

TEST_F(pvMetaSheetTest, TurnedAndCroppedPicturesKeepTheirMetadata) {
  const wxString path = CameraJpeg("camera.jpg");
  ShowPicture(path);
  ASSERT_TRUE(frame->Action(pvID_ROTATE_CW));
  // The picture is 320 by 240, so a width of 240 proves the quarter turn happened before the sheet
  // is read.
  ASSERT_EQ(240u, FreeImage_GetWidth(frame->pictureView->GetBitmap()));
  SheetSeen seen = ShowSheet();
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ("TestMaker", seen.Value("Main", "Make"));
  // The selection counts in ten-thousandths of the picture, so this is the top left quarter.
  // Cropping after the turn checks that the tags survive two edits in a row.
  frame->pictureView->selection = wxRect(0, 0, 5000, 5000);
  ASSERT_TRUE(frame->pictureView->Crop(true));
  seen = ShowSheet();
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ("TestMaker", seen.Value("Main", "Make"));
}

TEST_F(pvMetaSheetTest, APictureWithoutMetadataShowsNoSheet) {
  const wxString path = dir.Join("plain.png");
  ASSERT_TRUE(pvWriteSolidPicture(path, 64, 48, 0x808080));
  ShowPicture(path);
  // Empties the status first, so the text read below can only come from this command.
  ClearStatus();
  EXPECT_FALSE(frame->Action(pvID_METADATA));  // the guard fails the test on any dialog
  EXPECT_EQ("File doesn't contain any metadata...", Status());
}

TEST_F(pvMetaSheetTest, RealCameraJpegsShowTheirMakeAndModel) {
  const wxString real = pvRealDataDir();
  if (real.empty()) GTEST_SKIP() << "no real-world samples here";
  // The samples are copied before the first of them is shown, so the folder is complete when the
  // frame first looks at it.
  const char* const names[] = {"Canon_40D.jpg", "Nikon_D70.jpg", "Kodak_CX7530.jpg"};
  for (const char* name : names)
    wxCopyFile(real + "/photos/exif-samples/cameras/" + name, dir.Join(name));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const wxString path = dir.Join(name);
    // The expected texts are read from the file by exiftool at run time. Three -s options make it
    // print the bare value without the tag name, so the first output line can be compared as it
    // is.
    wxArrayString make, model, errors;
    wxExecute("exiftool -s -s -s -Make \"" + path + "\"", make, errors, wxEXEC_SYNC);
    wxExecute("exiftool -s -s -s -Model \"" + path + "\"", model, errors, wxEXEC_SYNC);
    ASSERT_FALSE(make.empty());
    ASSERT_FALSE(model.empty());
    ShowPicture(path);
    const SheetSeen seen = ShowSheet();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(pvUtf8(make[0]), seen.Value("Main", "Make"));
    EXPECT_EQ(pvUtf8(model[0]), seen.Value("Main", "Model"));
  }
}
