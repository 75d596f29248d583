/*
 * Checks the menu bar, the toolbar and the keyboard shortcuts of a real main window against the
 * menu and tool tables, the application's settings and flags, and the window's width. A typical
 * test changes a setting, a flag, the language or the client width, lets the window update itself
 * and reads the bars back. The width tests call ShowFrame and then Measure first, because the
 * widths at which the icon size changes depend on what a tool takes on the desktop in use.
 * Settings, flags and language live in the application object that wxGetApp returns, not in the
 * window.
 */
#include <wx/intl.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "frame/pvAboutDialog.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "frame/pvMenuBuilder.h"
#include "frame/pvMenuLabel.h"
#include "frame/pvMenuTable.h"
#include "frame/pvToolBarSize.h"
#include "pvExpectedMenus.h"
#include "pvFrameGuiTestSupport.h"
#include "view/pvSingleScrolled.h"

namespace {

using Lines = std::vector<std::string>;

// A catalogue file in the .mo format: header, the tables of originals and
// translations as (length, offset), then the NUL-ended strings.
bool WriteCatalogue(const wxString& path, const std::map<std::string, std::string>& entries) {
  // Writes 32 bits with the lowest byte first whatever the machine: 28 becomes 1c 00 00 00. The
  // magic number at the start of the file tells the reader which byte order was used.
  const auto put = [](std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(char(value >> (8 * i)));
  };
  const uint32_t count = uint32_t(entries.size());
  // The header is seven 32-bit words, 28 bytes, and every table entry takes two words, 8 bytes.
  // With two entries the originals start at 28, the translations at 44 and the strings at 60.
  const uint32_t originals = 28, translations = originals + 8 * count;
  const uint32_t start = translations + 8 * count;
  std::string head, originalTable, translationTable, strings;
  // In order: magic number, format revision, number of strings, offsets of both tables, then size
  // and offset of the hash table. A size of 0 means that there is none.
  for (uint32_t v : {0x950412deu, 0u, count, originals, translations, 0u, start}) put(&head, v);
  // The format wants the originals sorted, which std::map does by itself. The empty key, whose
  // translation is the catalogue's header, therefore comes first.
  for (const auto& e : entries) {
    put(&originalTable, uint32_t(e.first.size()));
    // The offset is taken before the string is appended, so it points at the string's first byte.
    // The lengths leave out the closing NUL.
    put(&originalTable, start + uint32_t(strings.size()));
    strings += e.first + '\0';
  }
  // This loop goes through the map in the same order as the first, so that entry number i of both
  // tables belongs to the same string.
  for (const auto& e : entries) {
    put(&translationTable, uint32_t(e.second.size()));
    put(&translationTable, start + uint32_t(strings.size()));
    strings += e.second + '\0';
  }
  std::ofstream out(path.utf8_str().data(), std::ios::binary);
  out << head << originalTable << translationTable << strings;
  return bool(out);
}

// Records the menu commands that reach the window instead of running them.
class CommandRecorder : public wxEvtHandler {
 public:
  std::vector<int> ids;

 private:
  // The event is not skipped, so it ends here and the window's own handler never sees it.
  void OnMenu(wxCommandEvent& event) { ids.push_back(event.GetId()); }
  wxDECLARE_EVENT_TABLE();
};

// clang-format off
wxBEGIN_EVENT_TABLE(CommandRecorder, wxEvtHandler)
  EVT_MENU(wxID_ANY, CommandRecorder::OnMenu)
wxEND_EVENT_TABLE()
    // clang-format on

    bool HasOpaquePixel(const wxBitmap& bitmap) {
  // An alpha above 64 of 255 counts as visible, so a faint shadow alone does not make an icon. A
  // bitmap without alpha passes at its first pixel, and a fully transparent one fails.
  const wxImage image = bitmap.ConvertToImage();
  if (!image.IsOk()) return false;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (!image.HasAlpha() || image.GetAlpha(x, y) > 64) return true;
  return false;
}

}  // namespace

class pvFrameBarsTest : public pvFrameGuiTest {
 protected:
  // What a tool takes beside its bitmap, and a separator, on this desktop.
  void Measure(int* extra, int* separation) {
    *extra = 10;
    *separation = 7;
    // A failing ASSERT leaves only Measure and not the test, so the caller would go on. The two
    // defaults above mean that its variables are never left unset.
    ASSERT_TRUE(pvMeasureToolBar(frame->GetToolBar(), extra, separation));
  }
  int BitmapSize() { return frame->GetToolBar()->GetToolBitmapSize().GetWidth(); }
};

TEST_F(pvFrameBarsTest, MenuBarReadsAsTheTable) {
  const Lines lines = pvMenuBarLines(frame->GetMenuBar());
  const Lines expected = pvExpectedMenuLinesWithDefaultTools();
  // The loop below indexes both lists with one counter, so different lengths have to end the test
  // here.
  ASSERT_EQ(expected.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(expected[i], lines[i]) << "line " << i;
}

TEST_F(pvFrameBarsTest, MenuStatesFollowFlagsSettingsAndMissingManagers) {
  pvApp& app = wxGetApp();
  // The settings are plain numbers that the menu shows as checked items: a zoom setting of -2
  // means "Extend" and filter 5 means Lanczos.
  app.settings.fixedStyle = -2;
  app.settings.scaleFilter = 5;
  app.settings.fixedRotation = true;
  app.settings.prefetch = false;
  app.settings.slideShowRepeat = false;
  frame->UpdateMenuStates();
  wxMenuBar* bar = frame->GetMenuBar();

  // Saving waits for a modified picture and interrupting for an operation that can be interrupted.
  // Neither flag is set yet.
  for (int id : {pvID_SAVE, pvID_SAVE_AS, pvID_INTERRUPT}) EXPECT_FALSE(bar->IsEnabled(id)) << id;
  for (int id : {pvID_RELOAD, pvID_QUIT, pvID_LANGUAGE, pvID_GENERATE_CONFIG, pvID_RESCALE_MANAGER,
                 pvID_RESCALE_MAX_CONCURRENT, pvID_WEBALBUM_MANAGER, pvID_WEBALBUM_MAX_CONCURRENT})
    EXPECT_TRUE(bar->IsEnabled(id)) << id;
  EXPECT_TRUE(bar->IsChecked(pvID_STYLE_EXTEND));
  EXPECT_FALSE(bar->IsChecked(pvID_STYLE_AUTO_FIT));
  EXPECT_TRUE(bar->IsChecked(pvID_FILTER_LANCZOS));
  EXPECT_TRUE(bar->IsChecked(pvID_FIXED_ROTATION));
  EXPECT_FALSE(bar->IsChecked(pvID_FIXED_LEFTTOP));
  EXPECT_FALSE(bar->IsChecked(pvID_PREFETCH));
  EXPECT_FALSE(bar->IsChecked(pvID_SLIDE_REPEAT));
  EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(pvID_SAVE));
  EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(pvID_INTERRUPT));

  // Every other zoom setting selects "Auto Fit"; a settings file existing
  // disables generating one; set flags stay visible through a rebuild.
  struct StyleCase {
    int setting, id;
  };
  for (const StyleCase& c : {StyleCase{-4, pvID_STYLE_FIXED_SCALE}, StyleCase{-1, pvID_STYLE_FIT},
                             StyleCase{-3, pvID_STYLE_AUTO_FIT}, StyleCase{0, pvID_STYLE_AUTO_FIT},
                             StyleCase{1000, pvID_STYLE_AUTO_FIT}}) {
    // -4 stands for the fixed scale and -1 for "Fit". The unknown values 0 and 1000 must end up on
    // "Auto Fit", just as -3 does, so that some item is checked whatever the settings file holds.
    app.settings.fixedStyle = c.setting;
    frame->UpdateMenuStates();
    EXPECT_TRUE(bar->IsChecked(c.id)) << c.setting;
  }
  app.configPresent = true;
  ASSERT_TRUE(app.SetModified(true));
  ASSERT_TRUE(app.SetInterruptible(true));
  // Building the menu bar replaces the old one, so `bar` must be fetched again before it is used
  // below.
  frame->BuildMenuBar();
  frame->UpdateMenuStates();
  bar = frame->GetMenuBar();
  EXPECT_FALSE(bar->IsEnabled(pvID_GENERATE_CONFIG));
  EXPECT_TRUE(bar->IsEnabled(pvID_SAVE));
  EXPECT_TRUE(bar->IsEnabled(pvID_INTERRUPT));
  EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(pvID_SAVE));
  EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(pvID_INTERRUPT));
  app.SetModified(false);
  app.configPresent = false;
}

TEST_F(pvFrameBarsTest, EnableCommandReachesMenuToolbarAndPopupMenus) {
  wxMenu* popup = frame->pictureView->contextMenu;
  ASSERT_TRUE(popup);
  // Gives the popup an item with this id if it has none, so that there is something in it for
  // EnableCommand to change.
  if (!popup->FindItem(pvID_RELOAD)) popup->Append(pvID_RELOAD, "&Reload\tF5");
  frame->EnableCommand(pvID_RELOAD, false);
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(pvID_RELOAD));
  EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(pvID_RELOAD));
  EXPECT_FALSE(popup->IsEnabled(pvID_RELOAD));
  frame->EnableCommand(pvID_RELOAD, true);
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(pvID_RELOAD));
  EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(pvID_RELOAD));
  EXPECT_TRUE(popup->IsEnabled(pvID_RELOAD));
  // An id that appears nowhere is no error.
  frame->EnableCommand(pvID_LOCATE, false);
}

TEST_F(pvFrameBarsTest, ToolsCarryThePlainMenuTextsAndTheirToggles) {
  wxToolBar* tools = frame->GetToolBar();
  ASSERT_TRUE(tools);
  EXPECT_EQ("toolbar", tools->GetName());
  int count = 0;
  for (const pvToolSpec& spec : pvToolBarTools()) {
    // A negative id marks a separator, which has neither a label nor an icon.
    if (spec.id < 0) continue;
    ++count;
    wxToolBarToolBase* tool = tools->FindById(spec.id);
    ASSERT_TRUE(tool) << spec.id;
    // The tool's text is the menu label without its mnemonic mark and its key: "&Reload\tF5"
    // becomes "Reload".
    const wxString text = StripMenuLabel(pvFindMenuLabel(spec.id));
    EXPECT_EQ(text, tool->GetShortHelp());
    EXPECT_EQ(text, tool->GetLabel());
    EXPECT_EQ(spec.check ? wxITEM_CHECK : wxITEM_NORMAL, tool->GetKind()) << spec.id;
  }
  EXPECT_EQ(29, count);
  // GetToolsCount includes separators: 29 tools and 9 separators make 38. Both numbers must follow
  // when the tool table changes.
  EXPECT_EQ(38u, tools->GetToolsCount());
  EXPECT_EQ("Zoom Fit", tools->GetToolShortHelp(pvID_ZOOM_FIT));
  EXPECT_EQ("Rotate -90", tools->GetToolShortHelp(pvID_ROTATE_CCW));
  EXPECT_EQ("Quit", tools->GetToolShortHelp(pvID_QUIT));
  EXPECT_EQ("Minimize", tools->GetToolShortHelp(pvID_MINIMIZE));

  frame->SetFilesystemPanel(true);
  frame->SetThumbnailPanel(true);
  EXPECT_TRUE(tools->GetToolState(pvID_PANEL_FILESYSTEM));
  EXPECT_FALSE(tools->GetToolState(pvID_PANEL_ARCHIVE));
  EXPECT_TRUE(tools->GetToolState(pvID_PANEL_THUMBNAIL));
}

// The 32-pixel icons come at every size the width allows, real pictures
// (from the icon theme or our own drawing), never empty buttons.
TEST_F(pvFrameBarsTest, EverySizeFromSixteenToThirtyShowsRealIcons) {
  ShowFrame();
  int extra = 0, separation = 0;
  Measure(&extra, &separation);
  for (int size = 16; size <= 30; size += 2) {
    SCOPED_TRACE(size);
    // An icon size is used from the width computed for the next size up, so 18 pixels need
    // pvToolBarWidthFor(20). 16 is the smallest size and has no lower limit, so a fixed narrow
    // width does for it.
    const int width = size == 16 ? 600 : pvToolBarWidthFor(size + 2, extra, separation);
    ASSERT_TRUE(SetClientWidth(width));
    ASSERT_EQ(size, BitmapSize());
    wxToolBar* tools = frame->GetToolBar();
    for (const pvToolSpec& spec : pvToolBarTools()) {
      if (spec.id < 0) continue;
      const wxBitmap bitmap = tools->FindById(spec.id)->GetNormalBitmap();
      ASSERT_TRUE(bitmap.IsOk()) << spec.icon;
      EXPECT_EQ(wxSize(size, size), bitmap.GetSize()) << spec.icon;
      EXPECT_TRUE(HasOpaquePixel(bitmap)) << spec.icon;
    }
  }
}

// A window built picture first shows the view at its final size before the
// trees, the tool icons and the task managers exist; building the rest
// changes neither the view's size (the picture decoded for it stays right)
// nor the panes the flags ask for.
TEST_F(pvFrameBarsTest, PictureFirstWindowKeepsTheViewSizeWhenCompleted) {
  for (const bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive pane" : "folder tree only");
    // Takes the place of the fixture's window with one built picture first, which stays incomplete
    // until FinishBuilding is called.
    frame = pvTestMakeFrame(true);
    ASSERT_FALSE(frame->IsBuilt());
    EXPECT_FALSE(frame->frameIcon.IsOk());
    EXPECT_FALSE(frame->dirCtrl);
    EXPECT_FALSE(frame->archiveCtrl);
    EXPECT_FALSE(frame->rescaleManager);
    EXPECT_FALSE(frame->webAlbumManager);
    // Menu states can be set before the managers exist; their commands stay
    // off until then.
    frame->UpdateMenuStates();
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(pvID_RESCALE_MANAGER));
    // Asks for exactly one of the two left panes, before the trees that will fill them exist.
    frame->ShowPanels(!archive, archive);
    ShowFrame();
    wxToolBar* tools = frame->GetToolBar();
    ASSERT_TRUE(tools);
    const int toolCount = int(tools->GetToolsCount());
    const int bitmapSize = BitmapSize();
    for (const pvToolSpec& spec : pvToolBarTools()) {
      if (spec.id < 0) continue;
      // Before completion the tools carry transparent bitmaps. They already take up their final
      // room, so the real icons can come later without moving the picture.
      EXPECT_FALSE(HasOpaquePixel(tools->FindById(spec.id)->GetNormalBitmap())) << spec.icon;
    }
    // Both sizes are noted before the rest is built. If either changed, the picture would have
    // been decoded for the wrong view size.
    const wxSize view = frame->pictureView->GetClientSize();
    const wxSize toolBarSize = tools->GetSize();

    frame->FinishBuilding();
    // Lets pending layout and size events run, so that a late change of size would show up in the
    // checks below.
    pvPumpEvents(100);
    EXPECT_TRUE(frame->IsBuilt());
    EXPECT_TRUE(frame->frameIcon.IsOk());
    ASSERT_TRUE(frame->dirCtrl);
    ASSERT_TRUE(frame->archiveCtrl);
    EXPECT_EQ(frame->leftSplitter, frame->dirCtrl->GetParent());
    // The left splitter is divided only when the archive pane was asked for. The folder tree is
    // created in both cases.
    EXPECT_EQ(archive, frame->leftSplitter->IsSplit());
    EXPECT_EQ(archive, frame->archiveShown);
    EXPECT_TRUE(frame->mainSplitter->IsSplit());
    EXPECT_TRUE(frame->rescaleManager);
    EXPECT_TRUE(frame->webAlbumManager);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(pvID_RESCALE_MANAGER));
    EXPECT_EQ(view, frame->pictureView->GetClientSize());
    EXPECT_EQ(toolBarSize, tools->GetSize());
    EXPECT_EQ(toolCount, int(tools->GetToolsCount()));
    EXPECT_EQ(bitmapSize, BitmapSize());
    for (const pvToolSpec& spec : pvToolBarTools()) {
      if (spec.id < 0) continue;
      const wxBitmap bitmap = tools->FindById(spec.id)->GetNormalBitmap();
      EXPECT_EQ(wxSize(bitmapSize, bitmapSize), bitmap.GetSize()) << spec.icon;
      EXPECT_TRUE(HasOpaquePixel(bitmap)) << spec.icon;
    }
    // Once whole, the window builds nothing twice.
    wxWindow* tree = frame->dirCtrl;
    // A second call must do nothing. A new tree would have another address than the one noted
    // above.
    frame->FinishBuilding();
    EXPECT_EQ(tree, frame->dirCtrl);
  }
}

TEST_F(pvFrameBarsTest, IconSizeThresholdsFollowTheWidthTheToolsNeed) {
  ShowFrame();
  int extra = 0, separation = 0;
  Measure(&extra, &separation);
  struct Case {
    int width, size;
  };
  const int smallest = pvToolBarWidthFor(20, extra, separation);
  const int largest = pvToolBarWidthFor(32, extra, separation);
  // One pixel decides at either end: smallest - 1 gives 16 and smallest gives 18, largest - 1
  // gives 28 and largest gives 30. Further out the size stays at 30 or 16.
  for (const Case& c : {Case{smallest - 1, 16}, Case{smallest, 18}, Case{largest - 1, 28},
                        Case{largest, 30}, Case{largest + 300, 30}, Case{smallest - 200, 16}}) {
    SCOPED_TRACE(c.width);
    ASSERT_TRUE(SetClientWidth(c.width));
    EXPECT_EQ(c.size, BitmapSize());
    // The tools chosen fit: the toolbar needs no more than the window.
    EXPECT_LE(frame->GetToolBar()->GetBestSize().GetWidth(), std::max(c.width, smallest));
  }
}

TEST_F(pvFrameBarsTest, ToolbarIsRebuiltOnlyWhenTheIconSizeChanges) {
  ShowFrame();
  int extra = 0, separation = 0;
  Measure(&extra, &separation);
  // Widths from band - 56 up to band - 1 all give 20-pixel icons.
  const int band = pvToolBarWidthFor(24, extra, separation);
  ASSERT_TRUE(SetClientWidth(band - 40));
  ASSERT_EQ(20, BitmapSize());
  wxToolBar* tools = frame->GetToolBar();
  // A mark on one tool survives as long as the tools are not rebuilt.
  static int mark;
  // Only the address of `mark` matters: it is compared and never used as an object. A newly made
  // tool has no client data, which is how a rebuild is noticed.
  tools->SetToolClientData(pvID_RELOAD, reinterpret_cast<wxObject*>(&mark));
  ASSERT_TRUE(SetClientWidth(band - 1));
  EXPECT_EQ(20, BitmapSize());
  EXPECT_EQ(reinterpret_cast<wxObject*>(&mark), tools->GetToolClientData(pvID_RELOAD));
  // With the icon size unchanged this call must leave the tools alone, and the mark stays.
  frame->BuildToolBar(false);
  EXPECT_EQ(reinterpret_cast<wxObject*>(&mark), tools->GetToolClientData(pvID_RELOAD));

  // The panel is switched on before the width passes the limit, so the rebuild has a changed
  // toggle to carry over to the new tools.
  frame->SetArchivePanel(true);
  ASSERT_TRUE(SetClientWidth(band));
  EXPECT_EQ(22, BitmapSize());
  // The toolbar is still the same object, so `tools` stays valid. The tools in it were replaced,
  // and the mark went with them.
  EXPECT_EQ(nullptr, tools->GetToolClientData(pvID_RELOAD));
  // The rebuilt tools show the panel states.
  EXPECT_TRUE(tools->GetToolState(pvID_PANEL_FILESYSTEM));
  EXPECT_TRUE(tools->GetToolState(pvID_PANEL_ARCHIVE));
  EXPECT_FALSE(tools->GetToolState(pvID_PANEL_THUMBNAIL));
  // Enabled states have to survive a rebuild as well: nothing has been modified, so saving stays
  // off.
  EXPECT_FALSE(tools->GetToolEnabled(pvID_SAVE));
}

TEST_F(pvFrameBarsTest, MenuAndExtraAcceleratorsSendTheirCommands) {
  ShowFrame();
  // Every command enabled, so that each accelerator can fire.
  wxMenuBar* bar = frame->GetMenuBar();
  for (const std::string& line : pvExpectedMenuLines()) {
    int id = 0;
    // Skips the first word of a line and reads the id after it. Lines without a number there fail
    // the scan, and ids that this bar does not have are left out before Enable is called.
    if (sscanf(line.c_str(), " %*s %d", &id) == 1 && bar->FindItem(id)) bar->Enable(id, true);
  }
  auto* recorder = new CommandRecorder;
  // A pushed handler gets events before the window does, so commands such as Quit or Delete File
  // are noted and not carried out.
  frame->PushEventHandler(recorder);
  frame->Raise();
  // The simulated keys go to whatever has the focus, so the window is raised, given the focus and
  // allowed to settle before the first key.
  frame->pictureView->SetFocus();
  pvPumpEvents(100);

  struct Key {
    int key, modifiers, id;
  };
  const Key keys[] = {
      {'S', wxMOD_CONTROL, pvID_SAVE},
      {'P', wxMOD_SHIFT, pvID_PRINT_PREVIEW},
      {'P', wxMOD_CONTROL, pvID_PRINT},
      {'[', wxMOD_NONE, pvID_PROPERTIES},
      {']', wxMOD_NONE, pvID_METADATA},
      {'`', wxMOD_NONE, pvID_SUMMARY},
      {'I', wxMOD_CONTROL, pvID_INTERRUPT},
      {WXK_F5, wxMOD_NONE, pvID_RELOAD},
      {'Z', wxMOD_CONTROL, pvID_MINIMIZE},
      {'Q', wxMOD_CONTROL, pvID_QUIT},
      {WXK_LEFT, wxMOD_ALT, pvID_ROTATE_CCW},
      {WXK_RIGHT, wxMOD_ALT, pvID_ROTATE_CW},
      {WXK_HOME, wxMOD_ALT, pvID_GO_HOME},
      {WXK_END, wxMOD_ALT, pvID_GO_FAVORITE},
      {WXK_UP, wxMOD_CONTROL, pvID_HISTORY_BACK},
      {WXK_DOWN, wxMOD_CONTROL, pvID_HISTORY_FORWARD},
      {WXK_BACK, wxMOD_CONTROL, pvID_HISTORY_BRANCH},
      {WXK_RETURN, wxMOD_NONE, pvID_FULL_SCREEN},
      {'-', wxMOD_NONE, pvID_ZOOM_OUT},
      {'/', wxMOD_NONE, pvID_ZOOM_FIT},
      {'\\', wxMOD_NONE, pvID_ZOOM_EXTEND},
      {WXK_SPACE, wxMOD_NONE, pvID_SLIDE_SHOW},
      {WXK_F10, wxMOD_NONE, pvID_PANEL_FILESYSTEM},
      {WXK_F11, wxMOD_NONE, pvID_PANEL_ARCHIVE},
      {WXK_F12, wxMOD_NONE, pvID_PANEL_THUMBNAIL},
      {WXK_F2, wxMOD_NONE, pvID_RENAME_FILE},
      {'X', wxMOD_CONTROL, pvID_CUT_FILE},
      {'C', wxMOD_CONTROL, pvID_COPY_FILE},
      {'V', wxMOD_CONTROL, pvID_PASTE_FILE},
      {WXK_DELETE, wxMOD_NONE, pvID_DELETE_FILE},
      // The seven that no menu label carries.
      {'.', wxMOD_NONE, pvID_ZOOM_100},
      {'\'', wxMOD_NONE, pvID_ZOOM_AUTO_FIT},
      {WXK_DELETE, wxMOD_SHIFT, pvID_DELETE_FILE},
      {'R', wxMOD_CONTROL, pvID_RENAME_FILE},
      {WXK_RETURN, wxMOD_ALT, pvID_FULL_SCREEN},
      {'B', wxMOD_CONTROL, pvID_FULLSCREEN_STATUS_BAR},
      {WXK_BACK, wxMOD_NONE, pvID_HISTORY_BACK},
  };
  wxUIActionSimulator sim;
  for (const Key& k : keys) {
    SCOPED_TRACE(testing::Message() << "key " << k.key << " modifiers " << k.modifiers);
    recorder->ids.clear();
    sim.Char(k.key, k.modifiers);
    // Waits for the first command, then a little longer, so that a second command set off by the
    // same key would be caught as well.
    pvWaitUntil([&] { return !recorder->ids.empty(); }, 1000);
    pvPumpEvents(20);
    // Comparing the whole list asks for exactly one command. No command, a wrong one or the right
    // one twice all fail.
    EXPECT_EQ(std::vector<int>{k.id}, recorder->ids);
  }
  // `true` also deletes the recorder. It has to be taken off before the window is destroyed, as
  // wxWidgets expects no pushed handlers to be left by then.
  frame->PopEventHandler(true);
}

TEST_F(pvFrameBarsTest, LanguageChangeRebuildsMenusToolTipsAndAbout) {
  pvApp& app = wxGetApp();
  // The toolkit names German "de"; catalogues live in a folder per language.
  const wxString catalogue = dir.MakeDir("de") + "/pictova_de.mo";
  // The keys are the full menu labels with mnemonic and shortcut, since these are the strings that
  // get looked up. The entry with the empty key is the catalogue's header, which names the
  // character set and the translator.
  ASSERT_TRUE(
      WriteCatalogue(catalogue, {
                                    {"",
                                     "Content-Type: text/plain; charset=UTF-8\n"
                                     "Last-Translator: Erika Mustermann <erika@example.org>\n"},
                                    {"&File", "&Datei"},
                                    {"&Save\tCtrl+S", "&Speichern\tCtrl+S"},
                                    {"Zoom &Fit\t/", "Einpassen(&F)\t/"},
                                    {"&Filesystem\tF10", "&Dateisystem\tF10"},
                                    {"&About", "\xc3\x9c&ber"},
                                    {"&Copy File\tCtrl+C", "&Kopieren\tCtrl+C"},
                                }));
  // Switched on before the language changes, so that the new bars have a state other than the
  // default to take over.
  frame->SetFilesystemPanel(true);
  ASSERT_TRUE(app.SetLanguage(dir.Path(), wxLANGUAGE_GERMAN));

  // Fetched after the change, because the change of language puts a new menu bar in the window.
  wxMenuBar* bar = frame->GetMenuBar();
  EXPECT_EQ("&Datei", bar->GetMenuLabel(0));
  EXPECT_EQ("&Speichern\tCtrl+S", bar->GetLabel(pvID_SAVE));
  EXPECT_EQ("Einpassen(&F)\t/", bar->GetLabel(pvID_ZOOM_FIT));
  // "&Edit" has no entry in the catalogue, so the original text stays.
  EXPECT_EQ("&Edit", bar->GetMenuLabel(1));
  // A new bar, with the states of the window.
  EXPECT_TRUE(bar->IsChecked(pvID_PANEL_FILESYSTEM));
  EXPECT_FALSE(bar->IsEnabled(pvID_SAVE));
  EXPECT_TRUE(bar->IsEnabled(pvID_RESCALE_MANAGER));
  EXPECT_TRUE(bar->IsEnabled(pvID_WEBALBUM_MANAGER));
  wxToolBar* tools = frame->GetToolBar();
  EXPECT_EQ("Speichern", tools->GetToolShortHelp(pvID_SAVE));
  // The menu keeps the whole label "Einpassen(&F)\t/", while the tool tip loses both the mnemonic
  // in brackets and the key.
  EXPECT_EQ("Einpassen", tools->GetToolShortHelp(pvID_ZOOM_FIT));
  EXPECT_EQ("Dateisystem", tools->GetToolShortHelp(pvID_PANEL_FILESYSTEM));
  EXPECT_TRUE(tools->GetToolState(pvID_PANEL_FILESYSTEM));
  // The locale's name comes first, then the translator from the catalogue's header without the
  // mail address.
  EXPECT_EQ("de_DE: Erika Mustermann", pvAboutDialog::TranslatorLine());
  // The folder tree's popup menu is built anew in the new language.
  ASSERT_TRUE(frame->dirCtrl->contextMenu);
  EXPECT_EQ("&Kopieren\tCtrl+C", frame->dirCtrl->contextMenu->GetLabel(pvID_COPY_FILE));
  {
    pvAboutDialog about(frame);
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, "\x9cber" would swallow the "be".
    EXPECT_EQ(wxString::FromUTF8("\xc3\x9c"
                                 "ber"),
              about.GetTitle());
  }

  // There is no English catalogue in the folder, so the labels return to the original texts and no
  // translator is named.
  ASSERT_TRUE(app.SetLanguage(dir.Path(), wxLANGUAGE_ENGLISH));
  EXPECT_EQ("&File", frame->GetMenuBar()->GetMenuLabel(0));
  EXPECT_EQ("Save", frame->GetToolBar()->GetToolShortHelp(pvID_SAVE));
  EXPECT_EQ("", pvAboutDialog::TranslatorLine());
  const Lines lines = pvMenuBarLines(frame->GetMenuBar());
  // The whole menu is compared once more, so a label still in German or a state lost on the way
  // would be noticed.
  EXPECT_EQ(pvExpectedMenuLinesWithDefaultTools(), lines);
}
