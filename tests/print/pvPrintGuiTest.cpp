// Page setup, the print preview with its alignment and scale buttons, and
// printing the shown picture, checked on the pages printed to PostScript
// files and rendered back to pixels.

#include <gtk/gtk.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/module.h>
#include <wx/printdlg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "../dialogs/pvDialogExpectations.h"
#include "../frame/pvFrameCommandsTestSupport.h"
#include "print/pvAlignSelector.h"
#include "print/pvPreviewControlBar.h"
#include "print/pvPreviewFrame.h"
#include "print/pvPrintPlacement.h"
#include "pvPrintTestSupport.h"
#include "resources/pvResources.h"

namespace {

// Pictures are filled with this one colour and found again by it, so it has to differ from the
// white paper and the black surround of the preview.
constexpr unsigned kColour = 0x2050C0;
// At 40 dots per inch an A4 page is about 331 pixels wide, so a slack of 0.01 allows roughly three
// pixels across.
constexpr int kDpi = 40;

// The page in millimetres for the frame's A4 record.
wxSize PageMm(int orientation) {
  // Any orientation other than landscape counts as portrait.
  return orientation == wxLANDSCAPE ? wxSize(297, 210) : wxSize(210, 297);
}

// Where the model puts the picture, as fractions of the page.
wxRect2DDouble ExpectedFraction(const wxPageSetupDialogData& setup, wxSize picture, float scale,
                                int alignment) {
  const wxSize page = PageMm(setup.GetPrintData().GetOrientation());
  const wxPoint tl = setup.GetMarginTopLeft();
  const wxPoint br = setup.GetMarginBottomRight();
  // The area inside the margins, in millimetres. With 40 left, 20 top, 10 right and 60 bottom on a
  // portrait page it starts at (40, 20) and measures 160 by 217.
  const wxRect2DDouble margins(tl.x, tl.y, page.x - tl.x - br.x, page.y - tl.y - br.y);
  // At exactly 1.0 the picture size goes in unchanged, without passing through the scaling
  // function. The comparison is exact, which works because the tests pass 1.0 as a literal.
  const wxSize drawn = scale == 1.0f ? picture : pvScaledPrintSize(picture, scale);
  const wxRect2DDouble mm = pvPlacePrintedPicture(margins, picture, drawn, alignment);
  // What lies beyond the paper is not printed.
  const double left = std::max(0.0, mm.m_x), top = std::max(0.0, mm.m_y);
  // The size is taken from the clipped edges. A picture 230 mm wide starting at -5 on a 210 mm
  // page runs from 0 to 210, which is a fraction of 1.0.
  const double right = std::min(double(page.x), mm.m_x + mm.m_width);
  const double bottom = std::min(double(page.y), mm.m_y + mm.m_height);
  return wxRect2DDouble(left / page.x, top / page.y, (right - left) / page.x,
                        (bottom - top) / page.y);
}

std::string Describe(const wxRect2DDouble& r) {
  return wxString::Format("(%.3f, %.3f, %.3f x %.3f)", r.m_x, r.m_y, r.m_width, r.m_height)
      .ToStdString();
}

// Fractions agree within `slack` of the page on every edge.
::testing::AssertionResult SamePlace(const wxRect2DDouble& want, const wxRect2DDouble& got,
                                     double slack) {
  const bool same = std::abs(want.m_x - got.m_x) <= slack &&
                    std::abs(want.m_y - got.m_y) <= slack &&
                    std::abs(want.m_width - got.m_width) <= slack &&
                    std::abs(want.m_height - got.m_height) <= slack;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected " << Describe(want) << ", got " << Describe(got);
}

// Answers the print dialog of the PostScript printer as OK.
class pvExpectPrintDialog : public wxExpectModalBase<wxPrintDialogBase, pvExpectPrintDialog> {
 public:
  explicit pvExpectPrintDialog(int answer) : answer(answer) {}

 protected:
  // The returned id becomes the result of the dialog: wxID_OK lets the print go on, wxID_CANCEL
  // stops it. Matching the base class lets the PostScript tests and the desktop tests share this
  // expectation.
  int OnInvoked(wxPrintDialogBase*) const override { return answer; }
  wxString GetDefaultDescription() const override { return "the print dialog"; }

 private:
  int answer;
};

// The preview window the Print Preview command opened, if any.
pvPreviewFrame* FindPreview() {
  // A closed window stays in the toolkit's list until its delayed deletion, so windows already
  // marked for deletion are passed over.
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* preview = dynamic_cast<pvPreviewFrame*>(window))
      if (!preview->IsBeingDeleted()) return preview;
  return nullptr;
}

void ClosePreview() {
  // The forced close cannot be vetoed, but the window goes away later from the event loop, hence
  // the wait of up to 3000 ms. Without a preview the wait is already satisfied when it starts.
  if (pvPreviewFrame* preview = FindPreview()) preview->Close(true);
  pvWaitUntil([] { return FindPreview() == nullptr; }, 3000);
}

// Paints the preview's page as its canvas does and finds the picture on
// the paper, as fractions of the paper.
bool PreviewPlacement(pvPreviewFrame* frame, wxRect2DDouble* where) {
  wxPrintPreviewBase* preview = frame->GetPreview();
  wxPreviewCanvas* canvas = preview ? preview->GetCanvas() : nullptr;
  if (!canvas) return false;
  // The whole page in view, whatever size the window got without a window
  // manager to maximise it.
  frame->SetSize(1400, 1150);
  pvPumpEvents(50);
  preview->SetZoom(30);
  // Renders the page again at the new zoom before it is painted.
  preview->UpdatePageRendering();
  // Read after the resize and the pumped events, so the bitmap has the size of the canvas as it is
  // now.
  const wxSize size = canvas->GetClientSize();
  wxBitmap bitmap(size);
  {
    // The inner block ends the memory DC before the bitmap is converted; a bitmap should not be
    // read while it is still selected into a DC.
    wxMemoryDC dc(bitmap);
    // Black around the page gives the white paper an edge that can be found.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    preview->PaintPage(canvas, dc);
  }
  const pvPageRaster page = pvRasterFromImage(bitmap.ConvertToImage());
  // The paper is found first and the picture is then searched only inside it, so nothing outside
  // the page can be taken for the picture.
  const wxRect paper = pvFindPaper(page);
  const wxRect picture = pvFindColour(page, kColour, paper);
  if (paper.IsEmpty() || picture.IsEmpty()) {
    ADD_FAILURE() << "no paper or no picture in the preview";
    return false;
  }
  // The paper's outline is drawn round the white area.
  *where = pvFractionOf(picture, paper.Inflate(1, 1));
  return true;
}

// Answers the alignment dialog with `alignment`, remembering what it
// offered first.
class pvExpectAlignSelector : public wxExpectModalBase<pvAlignSelector, pvExpectAlignSelector> {
 public:
  pvExpectAlignSelector(int alignment, int answer, int* offered = nullptr)
      : alignment(alignment), answer(answer), offered(offered) {}

 protected:
  int OnInvoked(pvAlignSelector* dialog) const override {
    // Read before the selection is changed, otherwise the test would get back its own value.
    if (offered) *offered = dialog->GetSelection();
    // Changes the selection even when the answer is cancel, so a cancelled call checks that the
    // caller ignores what was picked in the dialog.
    dialog->SetSelection(alignment);
    return answer;
  }
  wxString GetDefaultDescription() const override { return "the alignment dialog"; }

 private:
  int alignment;
  int answer;
  // Optional and owned by the test; null means the first selection is of no interest.
  int* offered;
};

// Answers the page setup dialog with new margins and `answer`.
class pvExpectPageSetup : public wxExpectModalBase<wxPageSetupDialogBase, pvExpectPageSetup> {
 public:
  pvExpectPageSetup(wxPoint topLeft, wxPoint bottomRight, int answer)
      : topLeft(topLeft), bottomRight(bottomRight), answer(answer) {}

 protected:
  int OnInvoked(wxPageSetupDialogBase* dialog) const override {
    // The margins go into the dialog's own data whatever the answer is. With wxID_CANCEL this
    // shows that the frame does not take them over.
    dialog->GetPageSetupDialogData().SetMarginTopLeft(topLeft);
    dialog->GetPageSetupDialogData().SetMarginBottomRight(bottomRight);
    return answer;
  }
  wxString GetDefaultDescription() const override { return "the page setup dialog"; }

 private:
  wxPoint topLeft, bottomRight;
  int answer;
};

// Sends the click straight to the bar's handler and returns once it is handled. A dialog opened by
// the button thus runs inside this call, where wxTEST_DIALOG waits for it.
void ClickBar(pvPreviewFrame* preview, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(preview->GetBar()->FindWindow(id));
  preview->GetBar()->GetEventHandler()->ProcessEvent(click);
}

// Puts the desktop's printing back after a test printed to PostScript: the
// toolkit's own module installs its factory (which it does not export).
void RestoreNativePrinting() {
  // Finds the module by name in the toolkit's class registry. FindClass gives null where no such
  // class is registered, and the assertion then ends the function before anything is called.
  wxClassInfo* info = wxClassInfo::FindClass("wxGtkPrintModule");
  wxModule* module = info ? dynamic_cast<wxModule*>(info->CreateObject()) : nullptr;
  ASSERT_TRUE(module);
  // Init installs the desktop's print factory. The factory does not depend on the module object,
  // which can be deleted straight away.
  module->Init();
  delete module;
}

}  // namespace

// A main window whose printing goes to PostScript files.
class pvPrintPsTest : public pvFrameCommandsTest {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp: the frame exists when that returns, and its print data
    // takes its native part from the factory installed at the time. The toolkit owns the new
    // factory and deletes the one before it.
    wxPrintFactory::SetPrintFactory(new wxNativePrintFactory);
    pvFrameCommandsTest::SetUp();
    output = dir.Join("page.ps");
    // A reference into the frame's own record, so the file mode and name set here apply to each
    // later print command.
    wxPrintData& data = frame->pageSetupData.GetPrintData();
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(output);
  }
  void TearDown() override {
    // The base goes first, so the fixture is taken down while the PostScript factory it was built
    // with is still in place.
    pvFrameCommandsTest::TearDown();
    RestoreNativePrinting();
  }

  wxString Picture(const wxString& name, int width, int height) {
    const wxString path = dir.Join(name);
    EXPECT_TRUE(pvWriteSolidPicture(path, width, height, kColour));
    return path;
  }

  // Prints through the Print command, the dialog answered OK, and finds the
  // picture on the printed page.
  bool PrintAndLocate(wxRect2DDouble* where) {
    // All prints of a test go to the same file. Without the removal, a page left from an earlier
    // print would pass the existence check below.
    if (wxFileName::FileExists(output)) wxRemoveFile(output);
    // Receives the command's result from inside the macro, so a print that reports failure is
    // noticed even if a file appears.
    bool printed = false;
    wxTEST_DIALOG(printed = frame->Action(pvID_PRINT), pvExpectPrintDialog(wxID_OK));
    EXPECT_TRUE(printed);
    EXPECT_TRUE(wxFileName::FileExists(output));
    pvPageRaster page;
    wxString error;
    // The printed file is turned into pixels at kDpi, and the picture is then looked for on the
    // whole page.
    if (!pvRasterise(output, kDpi, &page, &error)) {
      ADD_FAILURE() << pvUtf8(error);
      return false;
    }
    const wxRect box = pvFindColour(page, kColour, wxRect(0, 0, page.width, page.height));
    if (box.IsEmpty()) {
      ADD_FAILURE() << "no picture on the page";
      return false;
    }
    *where = pvFractionOf(box, wxRect(0, 0, page.width, page.height));
    lastPage = wxSize(page.width, page.height);
    return true;
  }

  wxString output;
  wxSize lastPage;
};

struct PlacementCase {
  wxSize picture;
  float scale;
  // An id of the alignment dialog. The labels checked in the last test fit 6107 + 3 * row +
  // column: 6112 is row 1, column 2, "Right, Center".
  int alignment;
};

TEST_F(pvPrintPsTest, ThePrintedPageHoldsThePictureWhereScaleAndAlignmentPutIt) {
  // Portrait pages: the toolkit's PostScript output turns landscape pages
  // off the paper; landscape is checked through the preview below.
  const PlacementCase cases[] = {
      {{300, 400}, 1.0f, 6111}, {{300, 400}, 0.5f, 6107}, {{300, 400}, 0.5f, 6108},
      {{300, 400}, 0.5f, 6109}, {{300, 400}, 0.5f, 6110}, {{300, 400}, 0.5f, 6111},
      {{300, 400}, 0.5f, 6112}, {{300, 400}, 0.5f, 6113}, {{300, 400}, 0.5f, 6114},
      {{300, 400}, 0.5f, 6115}, {{300, 300}, 0.7f, 6113}, {{100, 300}, 2.0f, 6111},
      {{100, 300}, 1.5f, 6115},
  };
  // Every picture is written before the folder is first listed.
  for (const PlacementCase& c : cases)
    Picture(wxString::Format("p%dx%d.png", c.picture.x, c.picture.y), c.picture.x, c.picture.y);
  // Starts as an empty size, which matches no case, so the first picture is loaded. Following
  // cases of the same size keep the picture on screen and change only the settings.
  wxSize shown;
  pvApp& app = wxGetApp();
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.x << "x" << c.picture.y << " scale " << c.scale
                                    << " alignment " << c.alignment);
    if (c.picture != shown) {
      ShowPicture(dir.Join(wxString::Format("p%dx%d.png", c.picture.x, c.picture.y)));
      shown = c.picture;
    }
    // Scale and alignment are read from the settings by the print command, so they have to be set
    // before each print.
    app.settings.printScale = c.scale;
    app.settings.printAlignment = c.alignment;
    wxRect2DDouble where;
    ASSERT_TRUE(PrintAndLocate(&where));
    EXPECT_EQ(wxPORTRAIT, frame->pageSetupData.GetPrintData().GetOrientation());
    EXPECT_TRUE(SamePlace(ExpectedFraction(frame->pageSetupData, c.picture, c.scale, c.alignment),
                          where, 0.01));
  }
}

TEST_F(pvPrintPsTest, PreviewButtonsSetAlignmentAndScaleAndThePrintFollowsThePreview) {
  ShowPicture(Picture("tall.png", 300, 400));
  ASSERT_TRUE(frame->Action(pvID_PRINT_PREVIEW));
  pvPreviewFrame* preview = FindPreview();
  ASSERT_TRUE(preview);
  // Starts at a value that is no alignment id, so 6111 below must have come from the dialog.
  int offered = 0;
  wxTEST_DIALOG(ClickBar(preview, pvPreviewControlBar::kAlignId),
                pvExpectAlignSelector(6115, wxID_OK, &offered));
  EXPECT_EQ(6111, offered);
  wxString offeredScale;
  wxTEST_DIALOG(ClickBar(preview, pvPreviewControlBar::kScaleId),
                pvExpectTextEntry("0.5", wxID_OK, wxString(), wxString(), &offeredScale));
  EXPECT_EQ("1.0000", pvUtf8(offeredScale));
  pvApp& app = wxGetApp();
  EXPECT_EQ(6115, app.settings.printAlignment);
  EXPECT_DOUBLE_EQ(0.5, app.settings.printScale);
  // Cancelled and empty answers change nothing.
  wxTEST_DIALOG(ClickBar(preview, pvPreviewControlBar::kAlignId),
                pvExpectAlignSelector(6107, wxID_CANCEL));
  wxTEST_DIALOG(ClickBar(preview, pvPreviewControlBar::kScaleId), pvExpectTextEntry(""));
  EXPECT_EQ(6115, app.settings.printAlignment);
  EXPECT_DOUBLE_EQ(0.5, app.settings.printScale);

  wxRect2DDouble shownThere;
  ASSERT_TRUE(PreviewPlacement(preview, &shownThere));
  // Computed for the values chosen through the buttons. Cancelled answers that had taken effect
  // would move the picture away from here.
  const wxRect2DDouble model = ExpectedFraction(frame->pageSetupData, wxSize(300, 400), 0.5f, 6115);
  EXPECT_TRUE(SamePlace(model, shownThere, 0.015));
  ClosePreview();

  // A print started from the main window later uses the preview's choices.
  wxRect2DDouble printed;
  // Nothing is set between closing the preview and this print, so the placement can only come from
  // what the buttons stored in the settings.
  ASSERT_TRUE(PrintAndLocate(&printed));
  EXPECT_TRUE(SamePlace(shownThere, printed, 0.015));
  EXPECT_TRUE(SamePlace(model, printed, 0.01));
}

TEST_F(pvPrintPsTest, PageSetupIsKeptForEveryLaterPrint) {
  ShowPicture(Picture("tall.png", 300, 400));
  wxGetApp().settings.printScale = 0.5;
  wxGetApp().settings.printAlignment = 6107;
  // Four different margins, so mixing up two sides would move or resize the expected area and show
  // up in the placement.
  wxTEST_DIALOG(frame->Action(pvID_PAGE_SETUP),
                pvExpectPageSetup(wxPoint(40, 20), wxPoint(10, 60), wxID_OK));
  EXPECT_EQ(wxPoint(40, 20), frame->pageSetupData.GetMarginTopLeft());
  EXPECT_EQ(wxPoint(10, 60), frame->pageSetupData.GetMarginBottomRight());
  // A cancelled page setup keeps the record.
  wxTEST_DIALOG(frame->Action(pvID_PAGE_SETUP),
                pvExpectPageSetup(wxPoint(1, 1), wxPoint(1, 1), wxID_CANCEL));
  EXPECT_EQ(wxPoint(40, 20), frame->pageSetupData.GetMarginTopLeft());
  // The second round checks that printing itself does not put the margins back.
  for (int print = 0; print < 2; ++print) {
    SCOPED_TRACE(print);
    wxRect2DDouble where;
    ASSERT_TRUE(PrintAndLocate(&where));
    EXPECT_EQ(wxPoint(40, 20), frame->pageSetupData.GetMarginTopLeft());
    EXPECT_TRUE(SamePlace(ExpectedFraction(frame->pageSetupData, wxSize(300, 400), 0.5f, 6107),
                          where, 0.01));
  }
}

TEST_F(pvPrintPsTest, ACroppedPictureIsPrintedAsShown) {
  ShowPicture(Picture("square.png", 400, 400));
  pvSingleScrolled* view = frame->pictureView;
  // The left half, as a Ctrl-drag would select it.
  view->selection = wxRect(0, 0, 5000, 10000);
  ASSERT_TRUE(view->Crop(true));
  // 5000 of 10000 on a picture 400 pixels wide leaves 200.
  ASSERT_EQ(200u, FreeImage_GetWidth(view->GetBitmap()));
  wxRect2DDouble where;
  ASSERT_TRUE(PrintAndLocate(&where));
  // This test sets neither scale nor alignment, so it also relies on 1.0 and 6111 being the values
  // a fresh fixture starts with.
  EXPECT_TRUE(
      SamePlace(ExpectedFraction(frame->pageSetupData, wxSize(200, 400), 1.0f, 6111), where, 0.01));
}

// The view decodes a photo for the screen; the printer gets the picture's
// own pixels, as many as the page takes.
TEST_F(pvPrintPsTest, APhotoIsPrintedFromItsOwnPixelsNotTheScreensDecode) {
  // Portrait: the toolkit's PostScript output turns landscape pages off the paper.
  ShowPicture(Picture("photo.jpg", 1800, 2400));
  ASSERT_LT(FreeImage_GetHeight(frame->pictureView->GetBitmap()), 2400u);
  wxRect2DDouble where;
  ASSERT_TRUE(PrintAndLocate(&where));

  const wxString pdf = dir.Join("page.pdf");
  wxArrayString out, err;
  ASSERT_EQ(
      0, wxExecute(wxString::Format("ps2pdf \"%s\" \"%s\"", output, pdf), out, err, wxEXEC_SYNC));
  out.clear();
  ASSERT_EQ(0, wxExecute(wxString::Format("pdfimages -list \"%s\"", pdf), out, err, wxEXEC_SYNC));
  // "page num type width height ...", a rule, then one line per image.
  ASSERT_GE(out.size(), 3u);
  wxArrayString fields = wxSplit(out[2].Strip(wxString::both), ' ');
  fields.erase(std::remove(fields.begin(), fields.end(), wxString()), fields.end());
  ASSERT_GE(fields.size(), 5u) << pvUtf8(out[2]);
  const wxSize embedded(wxAtoi(fields[3]), wxAtoi(fields[4]));
  EXPECT_EQ(wxSize(1800, 2400), embedded) << embedded.x << "x" << embedded.y;
  // The view still shows its own decode, and nothing was marked changed.
  EXPECT_LT(FreeImage_GetHeight(frame->pictureView->GetBitmap()), 2400u);
  EXPECT_FALSE(wxGetApp().IsModified());
}

// The desktop's own printing (GTK): dialogs answered by the test.
class pvPrintTest : public pvFrameCommandsTest {
 protected:
  void TearDown() override {
    // A test that stops at a fatal assertion leaves its preview open, so it is closed here before
    // the base fixture is taken down.
    ClosePreview();
    pvFrameCommandsTest::TearDown();
  }
  wxString Picture(const wxString& name, int width, int height) {
    const wxString path = dir.Join(name);
    EXPECT_TRUE(pvWriteSolidPicture(path, width, height, kColour));
    return path;
  }
};

TEST_F(pvPrintTest, CancellingThePrintDialogSaysSoWithoutAMessageBox) {
  ShowPicture(Picture("wide.png", 400, 300));
  // Margins and paper are remembered to show that a cancelled print leaves the page setup record
  // alone.
  const wxPoint margins = frame->pageSetupData.GetMarginTopLeft();
  const wxPaperSize paper = frame->pageSetupData.GetPrintData().GetPaperId();
  ClearStatus();
  // Starts true, so the check for false proves that the command returned and reported the cancel.
  bool printed = true;
  wxTEST_DIALOG(printed = frame->Action(pvID_PRINT), pvExpectPrintDialog(wxID_CANCEL));
  EXPECT_FALSE(printed);
  EXPECT_EQ("Operation has been canceled.", Status());
  EXPECT_EQ(margins, frame->pageSetupData.GetMarginTopLeft());
  EXPECT_EQ(paper, frame->pageSetupData.GetPrintData().GetPaperId());
}

TEST_F(pvPrintTest, CommandsWithoutAPictureAskForOne) {
  ShowFrame();
  // The three commands need a shown picture. Clearing the status in each round keeps the message
  // of one command from passing for the next.
  for (int id : {pvID_PRINT_PREVIEW, pvID_PRINT, pvID_METADATA}) {
    SCOPED_TRACE(id);
    ClearStatus();
    EXPECT_FALSE(frame->Action(id));
    EXPECT_EQ("Please select a picture.", Status());
    EXPECT_FALSE(FindPreview());
  }
}

TEST_F(pvPrintTest, ThePreviewTurnsThePageToThePictureAndShowsItInPlace) {
  // The orientation is the one the page must take: a picture wider than tall turns it to
  // landscape, while tall and square ones, such as 300 by 300, give portrait.
  struct Case {
    wxSize picture;
    int orientation;
    float scale;
    int alignment;
  } const cases[] = {
      {{400, 300}, wxLANDSCAPE, 1.0f, 6111},
      {{400, 300}, wxLANDSCAPE, 0.5f, 6109},
      {{300, 400}, wxPORTRAIT, 0.5f, 6113},
      {{300, 300}, wxPORTRAIT, 1.0f, 6111},
  };
  for (const Case& c : cases)
    Picture(wxString::Format("p%dx%d.png", c.picture.x, c.picture.y), c.picture.x, c.picture.y);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.x << "x" << c.picture.y << " " << c.alignment);
    ShowPicture(dir.Join(wxString::Format("p%dx%d.png", c.picture.x, c.picture.y)));
    // Set before the preview is opened, so the first page it renders already uses them.
    wxGetApp().settings.printScale = c.scale;
    wxGetApp().settings.printAlignment = c.alignment;
    ASSERT_TRUE(frame->Action(pvID_PRINT_PREVIEW));
    pvPreviewFrame* preview = FindPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(c.orientation, frame->pageSetupData.GetPrintData().GetOrientation());
    EXPECT_EQ("Preview", pvUtf8(preview->GetTitle()));
    pvPreviewControlBar* bar = preview->GetBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ("&Align...", pvUtf8(bar->GetAlignButton()->GetLabel()));
    EXPECT_EQ("&Scale...", pvUtf8(bar->GetScaleButton()->GetLabel()));
    EXPECT_TRUE(bar->FindWindow(wxID_PREVIEW_CLOSE));
    EXPECT_TRUE(bar->FindWindow(wxID_PREVIEW_PRINT));
    // The printout has a single page, so the bar carries no button for a next one.
    EXPECT_FALSE(bar->FindWindow(wxID_PREVIEW_NEXT));
    EXPECT_EQ(pvUtf8(frame->pictureView->GetLocation()),
              pvUtf8(preview->GetPreview()->GetPrintout()->GetTitle()));
    wxRect2DDouble where;
    ASSERT_TRUE(PreviewPlacement(preview, &where));
    EXPECT_TRUE(SamePlace(ExpectedFraction(frame->pageSetupData, c.picture, c.scale, c.alignment),
                          where, 0.015));
    // Closed in each round so that FindPreview() in the next one cannot return this window.
    ClosePreview();
  }
}

TEST_F(pvPrintTest, ATurnedPictureIsPreviewedAsShown) {
  ShowPicture(Picture("tall.png", 300, 400));
  ASSERT_TRUE(frame->Action(pvID_ROTATE_CW));
  // Turned, the 300 by 400 picture is 400 wide. Landscape below therefore shows that the page
  // follows the picture on screen and not the file, which is still upright.
  ASSERT_EQ(400u, FreeImage_GetWidth(frame->pictureView->GetBitmap()));
  ASSERT_TRUE(frame->Action(pvID_PRINT_PREVIEW));
  pvPreviewFrame* preview = FindPreview();
  ASSERT_TRUE(preview);
  EXPECT_EQ(wxLANDSCAPE, frame->pageSetupData.GetPrintData().GetOrientation());
  wxRect2DDouble where;
  ASSERT_TRUE(PreviewPlacement(preview, &where));
  EXPECT_TRUE(SamePlace(ExpectedFraction(frame->pageSetupData, wxSize(400, 300), 1.0f, 6111), where,
                        0.015));
}

TEST_F(pvPrintTest, TheAlignmentDialogNamesTheSelectionOnceShown) {
  struct Case {
    int selection;
    const char* label;
  } const cases[] = {{6111, "Center, Center"}, {6112, "Right, Center"}, {6107, "Left, Top"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    // Created on the heap and shown without a modal loop, so it is ended with Destroy(); the
    // pumped events then let the delayed deletion happen.
    pvAlignSelector* selector = new pvAlignSelector(frame);
    EXPECT_EQ("Align...", pvUtf8(selector->GetTitle()));
    // 6111 is what a new dialog starts with, so the first case checks that default untouched.
    if (c.selection != 6111) selector->SetSelection(c.selection);
    // Blanked so that the text awaited below must have been written after the dialog was shown.
    selector->GetSelectionLabel()->SetLabel(wxString());
    selector->Show();
    EXPECT_TRUE(pvWaitUntil([&] { return !selector->GetSelectionLabel()->GetLabel().empty(); }));
    EXPECT_EQ(c.label, pvUtf8(selector->GetSelectionLabel()->GetLabel()));
    EXPECT_EQ(c.selection, selector->GetSelection());
    // A click on another position selects and names it.
    wxWindow* button = selector->FindWindow(6114);
    ASSERT_TRUE(button);
    wxCommandEvent click(wxEVT_BUTTON, 6114);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(6114, selector->GetSelection());
    EXPECT_EQ("Center, Bottom", pvUtf8(selector->GetSelectionLabel()->GetLabel()));
    selector->Destroy();
    pvPumpEvents(10);
  }
}

// What `window` shows on the screen, at the screen's scale, laid over the
// background of its parent as a theme's flat button is.
wxImage Rendered(wxWindow* window) {
  GtkWidget* widget = window->GetHandle();
  const int scale = gtk_widget_get_scale_factor(widget);
  GtkAllocation box;
  gtk_widget_get_allocation(widget, &box);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width * scale, box.height * scale);
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cr = cairo_create(surface);
  const wxColour under = window->GetParent()->GetBackgroundColour();
  cairo_set_source_rgb(cr, under.Red() / 255.0, under.Green() / 255.0, under.Blue() / 255.0);
  cairo_paint(cr);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  wxImage image(w, h);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t argb;
      std::memcpy(&argb, data + y * cairo_image_surface_get_stride(surface) + 4 * x, 4);
      image.SetRGB(x, y, (argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff);
    }
  cairo_surface_destroy(surface);
  return image;
}

// The nine position buttons show where each puts the picture: drawn as the
// screen shows them, a fair share of each stands out from the background,
// and the drawing's weight moves across and down with the alignment.
TEST_F(pvPrintTest, ThePositionButtonsShowTheirAlignment) {
  pvAlignSelector* selector = new pvAlignSelector(frame);
  selector->Show();
  ASSERT_TRUE(pvWaitUntil([&] { return gtk_widget_get_mapped(selector->GetHandle()); }));
  pvPumpEvents();
  wxPoint2DDouble weight[9];  // where each button's drawing has its weight
  for (int id = pvALIGN_LEFT_TOP; id <= pvALIGN_RIGHT_BOTTOM; ++id) {
    SCOPED_TRACE(id);
    wxWindow* button = selector->FindWindow(id);
    ASSERT_TRUE(button);
    const wxImage image = Rendered(button);
    const wxColour background = button->GetParent()->GetBackgroundColour();
    long standing = 0;
    double sumX = 0, sumY = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x) {
        const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        if (pvContrastRatio(c, background) < 3.0) continue;
        ++standing;
        sumX += x;
        sumY += y;
      }
    ASSERT_GT(standing, image.GetWidth() * image.GetHeight() / 30)
        << "a blank button on " << background.GetAsString(wxC2S_HTML_SYNTAX);
    weight[id - pvALIGN_LEFT_TOP] = wxPoint2DDouble(sumX / standing, sumY / standing);
  }
  // Across, the left column's weight lies at least a pixel left of the
  // middle one's and that a pixel left of the right one's; the buttons of a
  // column agree within half a pixel. Down likewise by rows.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(pvALIGN_LEFT_TOP + i);
    const int column = i % 3, row = i / 3;
    EXPECT_NEAR(weight[column].m_x, weight[i].m_x, 0.5);
    EXPECT_NEAR(weight[row * 3].m_y, weight[i].m_y, 0.5);
    if (column > 0) {
      EXPECT_GT(weight[i].m_x, weight[i - 1].m_x + 1);
    }
    if (row > 0) {
      EXPECT_GT(weight[i].m_y, weight[i - 3].m_y + 1);
    }
  }
  selector->Destroy();
  pvPumpEvents(10);
}
