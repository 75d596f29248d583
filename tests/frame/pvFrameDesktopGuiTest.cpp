// External tools and the desktop background on the real main window: the
// menus follow the tools editor, a tool starts on the shown picture with
// its path as one argument, and the wallpaper commands write the desktop's
// settings (the keyfile backend of the test's home, read back by gsettings
// in another process).

#include <glib.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/choicdlg.h>
#include <wx/colordlg.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/pvEntryEditorDialog.h"
#include "dialogs/pvDialogExpectations.h"
#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"
#include "pvFrameCommandsTestSupport.h"
#include "support/pvFixtures.h"
#include "support/pvStandInService.h"

namespace {

// Lets unique_ptr release a FreeImage bitmap with FreeImage_Unload, also when a failed ASSERT
// leaves the test early.
struct Unload {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using pvBitmapPtr = std::unique_ptr<FIBITMAP, Unload>;

// Asks a separate gsettings process, so the value must have reached the settings store and not
// just this program's memory. The text keeps the quotes that gsettings prints, hence expected
// values such as "'centered'". Error output is merged in and so shows up in a failed comparison;
// if the process cannot be started, the result is empty.
std::string ReadBack(const std::string& key) {
  const std::string command = "gsettings get org.gnome.desktop.background " + key + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
  std::string text;
  char buffer[512];
  while (out && fgets(buffer, sizeof buffer, out.get())) text += buffer;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Appends the text fields below window depth first, in the order of the child lists. Callers
// address the fields by index, so that order matters.
void CollectTextFields(wxWindow* window, std::vector<wxTextCtrl*>* fields) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(child)) fields->push_back(text);
    CollectTextFields(child, fields);
  }
}

// Sends the dialog the event that a click on the button would send, without needing the dialog on
// the screen.
void Press(wxWindow* dialog, int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(dialog->FindWindow(id));
  dialog->GetEventHandler()->ProcessEvent(event);
}

class pvFrameDesktopTest : public pvFrameCommandsTest {
 protected:
  // Saves the settings once the base class has set up the frame, then points the settings file
  // into the test's folder so that the tools editor writes there.
  void SetUp() override {
    pvFrameCommandsTest::SetUp();
    pvApp& app = wxGetApp();
    saved = app.settings;
    app.settings.settingsPath = dir.Join("config/pictova.ini");
    app.configPresent = true;
    recorder = dir.Join("record-args");
    // Each argument on a line of its own, then END.
    ASSERT_TRUE(pvWriteFile(recorder,
                            "#!/bin/sh\nout=\"$(dirname \"$0\")/args\"\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                            "echo END >> \"$out.tmp\"\nmv \"$out.tmp\" \"$out\"\n"));
    // The script is started as a program of its own and needs the execute permission.
    ASSERT_EQ(0, chmod(pvPathBytes(recorder).c_str(), 0755));
  }
  void TearDown() override {
    // Restored before the base class tears down, so that tool lists and paths of one test do not
    // reach the next.
    wxGetApp().settings = saved;
    pvFrameCommandsTest::TearDown();
  }

  // The tool entries of the Tools menu, in order.
  std::vector<std::string> ToolsMenu() const {
    std::vector<std::string> labels;
    wxMenuBar* bar = frame->GetMenuBar();
    wxMenu* menu = bar->GetMenu(size_t(bar->FindMenu("Tools")));
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
      wxMenuItem* item = menu->FindItemByPosition(i);
      if (item->GetId() >= pvID_TOOL_FIRST && item->GetId() < pvID_TOOL_FIRST + 100)
        labels.push_back(std::to_string(i) + " " + pvUtf8(item->GetItemLabelText()));
    }
    return labels;
  }
  // Looks items up by id and not by position: the result is in id order and says nothing about
  // where they stand in the popup.
  std::vector<std::string> PopupTools() const {
    std::vector<std::string> labels;
    for (int n = 0; n < 100; ++n)
      if (wxMenuItem* item = frame->pictureView->contextMenu->FindItem(pvID_TOOL_FIRST + n))
        labels.push_back(pvUtf8(item->GetItemLabelText()));
    return labels;
  }
  // What the recorder was started with, once it has run.
  std::string Recorded() {
    const wxString args = dir.Join("args");
    EXPECT_TRUE(pvWaitUntil([&] { return wxFileExists(args); }, 10000));
    return pvReadFile(args);
  }

  pvSettings saved;
  wxString recorder;
};

TEST_F(pvFrameDesktopTest, TheMenusFollowTheToolsEditorAndTheFileIsWrittenAtOnce) {
  EXPECT_EQ((std::vector<std::string>{"2 Open with the default viewer", "3 Open with Google Maps"}),
            ToolsMenu());
  EXPECT_EQ((std::vector<std::string>{"Open with the default viewer", "Open with Google Maps"}),
            PopupTools());

  // Delete the first, rename the second, add one: the new list, in its order.
  auto edit = [&](pvEntryEditorDialog* dialog) {
    auto* list = dynamic_cast<wxListBox*>(dialog->FindWindow(pvEntryEditorDialog::ID_LIST));
    std::vector<wxTextCtrl*> fields;
    CollectTextFields(dialog, &fields);
    EXPECT_TRUE(list && fields.size() == 3u);
    if (!list || fields.size() != 3u) return int(wxID_CANCEL);
    // SetSelection sends no event, so the selection event is sent by hand to make the dialog load
    // the entry into its fields.
    auto select = [&](int index) {
      list->SetSelection(index);
      wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
      event.SetEventObject(list);
      event.SetInt(index);
      list->GetEventHandler()->ProcessEvent(event);
    };
    select(0);
    Press(dialog, wxID_DELETE);
    // After the deletion the former second entry has moved up to index 0.
    select(0);
    fields[0]->SetValue("Map");
    // Only the name was changed, so the other two fields still hold what the selection loaded.
    Press(dialog, wxID_REPLACE);
    fields[0]->SetValue("Recorder");
    fields[1]->SetValue(recorder);
    fields[2]->SetValue("--open %F");
    Press(dialog, wxID_ADD);
    return int(wxID_OK);
  };
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_EXTERNAL_TOOLS)),
                pvExpectDialog<pvEntryEditorDialog>(edit));
  EXPECT_EQ((std::vector<std::string>{"2 Open with Map", "3 Open with Recorder"}), ToolsMenu());
  EXPECT_EQ((std::vector<std::string>{"Open with Map", "Open with Recorder"}), PopupTools());
  // Read while the program is still running, since the editor has to save at once and not at exit.
  const std::string file = pvReadFile(wxGetApp().settings.settingsPath);
  EXPECT_NE(std::string::npos, file.find("[ExternalTool_1]\nName=Recorder")) << file;
  EXPECT_EQ(std::string::npos, file.find("the default viewer"));

  // A cancelled editor changes nothing.
  wxTEST_DIALOG(EXPECT_FALSE(frame->Action(pvID_EXTERNAL_TOOLS)),
                pvExpectDialog<pvEntryEditorDialog>([](pvEntryEditorDialog* dialog) {
                  // The entry is removed inside the dialog only; cancelling has to throw that edit
                  // away.
                  Press(dialog, wxID_DELETE);
                  return int(wxID_CANCEL);
                }));
  EXPECT_EQ((std::vector<std::string>{"2 Open with Map", "3 Open with Recorder"}), ToolsMenu());

  // The menu item starts the tool on the shown picture, its path one
  // argument whatever it holds.
  const wxString picture = dir.Join("a;touch x $(id).jpg");
  ASSERT_TRUE(pvWritePicture(picture, 64, 48));
  ShowPicture(picture);
  // The second tool is the recorder added above, with the arguments "--open %F".
  SendMenu(pvID_TOOL_FIRST + 1);
  EXPECT_EQ("--open\n" + pvPathBytes(picture) + "\nEND\n", Recorded());
  EXPECT_FALSE(wxFileExists(dir.Join("x")));
}

TEST_F(pvFrameDesktopTest, CoordinatesComeFromThePictureWithTheirSigns) {
  pvSettings& settings = wxGetApp().settings;
  // The three arrays belong together by index, and the "0" passed to the command below picks the
  // entry at that index. The command reads the settings directly, so the menus need not be
  // rebuilt.
  settings.toolNames = pvArray({"Where"});
  settings.toolExecs = pvArray({recorder});
  settings.toolArgs = pvArray({"ll=%LA,%LO"});
  const wxString plain = dir.Join("plain.jpg");
  ASSERT_TRUE(pvWritePicture(plain, 64, 48));
  const wxString sydney = dir.Join("sydney.jpg");
  ASSERT_TRUE(pvWritePicture(sydney, 64, 48));
  // EXIF stores coordinates without a sign and the hemisphere apart. S has to turn 33.856784 into
  // -33.856784, while E leaves 151.215297 positive.
  const std::string tag =
      "exiftool -q -overwrite_original -GPSLatitude=33.856784 "
      "-GPSLatitudeRef=S -GPSLongitude=151.215297 -GPSLongitudeRef=E '" +
      pvPathBytes(sydney) + "'";
  ASSERT_EQ(0, std::system(tag.c_str()));

  ShowPicture(plain);
  ClearStatus();
  EXPECT_FALSE(frame->Action(pvID_OPEN_WITH_TOOL, "0"));
  EXPECT_EQ("File doesn't contain latitude/longitude data...", Status());
  // Gives a tool started by mistake time to write its file before the check that there is none.
  pvPumpEvents(300);
  EXPECT_FALSE(wxFileExists(dir.Join("args"))) << "nothing is started without coordinates";

  ShowPicture(sydney);
  EXPECT_TRUE(frame->Action(pvID_OPEN_WITH_TOOL, "0"));
  EXPECT_EQ("ll=-33.856784,151.215297\nEND\n", Recorded());

  settings.toolExecs = pvArray({"/no/such/tool"});
  settings.toolArgs = pvArray({"%F"});
  ClearStatus();
  EXPECT_FALSE(frame->Action(pvID_OPEN_WITH_TOOL, "0"));
  // Compares the beginning only, since the reason after the colon comes from the system.
  EXPECT_EQ(0u, Status().find("Cannot start /no/such/tool: ")) << Status();
}

TEST_F(pvFrameDesktopTest, TheWallpaperIsACopyOfTheShownPictureInEachLayout) {
  const wxString picture = dir.Join("photo.jpg");
  ASSERT_TRUE(pvWritePicture(picture, 320, 200));
  ShowPicture(picture);
  const wxString ours = wxString::FromUTF8(g_get_user_data_dir()) + "/pictova";

  // Makes an expectation that picks the given row and confirms; the row is captured by value
  // because the handler runs after this function has returned.
  auto choose = [](int layout) {
    return pvExpectDialog<wxSingleChoiceDialog>([layout](wxSingleChoiceDialog* dialog) {
      EXPECT_EQ("Set as Wallpaper", pvUtf8(dialog->GetTitle()));
      dialog->SetSelection(layout);
      return int(wxID_OK);
    });
  };
  const struct {
    int layout;
    const char* option;
  } layouts[] = {{0, "'centered'"}, {1, "'wallpaper'"}, {2, "'stretched'"}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.option);
    wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_SET_WALLPAPER)), choose(layout.layout));
    EXPECT_EQ(layout.option, ReadBack("picture-options"));
    // A new list for each layout, because GetAllFiles appends to the array it is given.
    wxArrayString files;
    wxDir::GetAllFiles(ours, &files, "wallpaper-*.bmp");
    ASSERT_EQ(1u, files.size()) << "one copy, the earlier ones removed";
    EXPECT_EQ("'file://" + pvPathBytes(files[0]) + "'", ReadBack("picture-uri"));
    pvBitmapPtr copy(LoadFiBitmap(files[0], false, 0, 0, 0));
    ASSERT_TRUE(copy);
    // These layouts leave the scaling to the desktop, so the copy keeps the picture's own width of
    // 320.
    EXPECT_EQ(320u, FreeImage_GetWidth(copy.get()));
  }
  // The copy outlives the picture.
  ASSERT_TRUE(wxRemoveFile(picture));
  wxArrayString files;
  wxDir::GetAllFiles(ours, &files, "wallpaper-*.bmp");
  EXPECT_EQ(1u, files.size());

  ClearStatus();
  wxTEST_DIALOG(
      EXPECT_FALSE(frame->Action(pvID_SET_WALLPAPER)),
      pvExpectDialog<wxSingleChoiceDialog>([](wxSingleChoiceDialog*) { return int(wxID_CANCEL); }));
  EXPECT_EQ("Operation has been canceled.", Status());
}

// The layout list is shown whole: all five layouts at once, as the theme
// draws its rows, with nothing to scroll.
TEST_F(pvFrameDesktopTest, TheLayoutListShowsEveryLayoutAtOnce) {
  const wxString picture = dir.Join("photo.jpg");
  ASSERT_TRUE(pvWritePicture(picture, 64, 48));
  ShowPicture(picture);
  wxTEST_DIALOG(EXPECT_FALSE(frame->Action(pvID_SET_WALLPAPER)),
                pvExpectDialog<wxSingleChoiceDialog>([](wxSingleChoiceDialog* dialog) {
                  wxListBox* list = nullptr;
                  // Takes the first list box among the direct children and ignores later ones.
                  for (wxWindow* child : dialog->GetChildren())
                    if (!list) list = dynamic_cast<wxListBox*>(child);
                  EXPECT_TRUE(list);
                  if (!list) return int(wxID_CANCEL);
                  EXPECT_EQ(5u, list->GetCount());
                  EXPECT_EQ("Scale to Extend", pvUtf8(list->GetString(4)));
                  // The expectation gets the dialog before it is on the screen, and GTK has no
                  // real sizes until a widget is shown.
                  dialog->Show();
                  EXPECT_TRUE(pvWaitUntil([&] {
                    // A GTK widget reports a height of 1 before its first layout, so a mapped
                    // widget alone does not mean that the rows can be measured.
                    return gtk_widget_get_mapped(GTK_WIDGET(list->m_treeview)) &&
                           gtk_widget_get_allocated_height(GTK_WIDGET(list->m_treeview)) > 1;
                  }));
                  pvPumpEvents(100);
                  GtkAdjustment* rows =
                      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(list->GetHandle()));
                  // The upper value is the height of all rows and the page size the part in view.
                  // If five rows took 150 pixels and the list showed 120, there would be something
                  // to scroll.
                  EXPECT_LE(gtk_adjustment_get_upper(rows), gtk_adjustment_get_page_size(rows))
                      << "the rows take " << gtk_adjustment_get_upper(rows)
                      << " pixels, the list shows " << gtk_adjustment_get_page_size(rows);
                  // It was shown by hand above, so it is hidden by hand before the answer is
                  // given.
                  dialog->Hide();
                  return int(wxID_CANCEL);
                }));
}

TEST_F(pvFrameDesktopTest, ScaleToFitBringsAWidePictureToTheScreensWidth) {
  const wxSize screen = wxGetDisplaySize();
  const wxString picture = dir.Join("wide.png");
  // Twice as wide as the screen and half as high, so the width decides the scale. On a screen of
  // 1920 x 1080 the picture is 3840 x 540 and its copy 1920 x 270.
  ASSERT_TRUE(pvWritePicture(picture, screen.GetWidth() * 2, screen.GetHeight() / 2));
  ShowPicture(picture);
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_SET_WALLPAPER)),
                pvExpectDialog<wxSingleChoiceDialog>([](wxSingleChoiceDialog* dialog) {
                  dialog->SetSelection(3);
                  return int(wxID_OK);
                }));
  // The copy already has its final size, so the desktop is told to centre it and not to scale it
  // again.
  EXPECT_EQ("'centered'", ReadBack("picture-options"));
  wxArrayString files;
  wxDir::GetAllFiles(wxString::FromUTF8(g_get_user_data_dir()) + "/pictova", &files,
                     "wallpaper-*.bmp");
  ASSERT_EQ(1u, files.size());
  pvBitmapPtr copy(LoadFiBitmap(files[0], false, 0, 0, 0));
  ASSERT_TRUE(copy);
  EXPECT_EQ(unsigned(screen.GetWidth()), FreeImage_GetWidth(copy.get()));
  // The view still shows the picture itself, unedited: Save would
  // otherwise write the screen-size copy over it.
  ASSERT_TRUE(frame->pictureView->GetBitmap());
  EXPECT_EQ(unsigned(screen.GetWidth() * 2), FreeImage_GetWidth(frame->pictureView->GetBitmap()));
  EXPECT_FALSE(wxGetApp().IsModified());
}

// The toolkit's colour dialog is GTK's colour selection dialog, whose API is
// deprecated; pragmas do not reach into a macro's arguments, hence a function.
void SetChosenColour(wxColourDialog* dialog, const GdkRGBA& chosen) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* selection = gtk_color_selection_dialog_get_color_selection(
      GTK_COLOR_SELECTION_DIALOG(dialog->GetHandle()));
  gtk_color_selection_set_current_rgba(GTK_COLOR_SELECTION(selection), &chosen);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

TEST_F(pvFrameDesktopTest, RemovingTheWallpaperAsksFirstAndTheColourIsSolid) {
  const wxString picture = dir.Join("photo.jpg");
  ASSERT_TRUE(pvWritePicture(picture, 64, 48));
  ShowPicture(picture);
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_SET_WALLPAPER)),
                pvExpectDialog<wxSingleChoiceDialog>([](wxSingleChoiceDialog* dialog) {
                  dialog->SetSelection(0);
                  return int(wxID_OK);
                }));
  // Kept to show that answering No leaves the wallpaper as it is.
  const std::string before = ReadBack("picture-uri");

  ClearStatus();
  wxTEST_DIALOG(EXPECT_FALSE(frame->Action(pvID_NONE_WALLPAPER)),
                pvExpectMessageBox(wxID_NO, "Do you want to disable wallpaper?", "None Wallpaper"));
  EXPECT_EQ("Operation has been canceled.", Status());
  EXPECT_EQ(before, ReadBack("picture-uri"));
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_NONE_WALLPAPER)), pvExpectMessageBox(wxID_YES));
  // Yes clears the address of the picture and also sets the option to none.
  EXPECT_EQ("''", ReadBack("picture-uri"));
  EXPECT_EQ("'none'", ReadBack("picture-options"));

  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_BACKGROUND_COLOR)),
                pvExpectDialog<wxColourDialog>([](wxColourDialog* dialog) {
                  // The toolkit reads the choice back from the GTK dialog,
                  // a colour selection dialog on GTK 3.
                  SetChosenColour(dialog, {0x20 / 255.0, 0x40 / 255.0, 0x60 / 255.0, 1.0});
                  return int(wxID_OK);
                }));
  // The channels 0x20, 0x40 and 0x60 come back as hexadecimal digits in the order red, green,
  // blue.
  EXPECT_EQ("'#204060'", ReadBack("primary-color"));
  EXPECT_EQ("'solid'", ReadBack("color-shading-type"));
  // The view takes on the new colour as well, not just the desktop.
  EXPECT_EQ(wxColour(0x20, 0x40, 0x60), frame->pictureView->GetBackgroundColour());
}

TEST_F(pvFrameDesktopTest, InArchiveModeToolsAndTheWallpaperRefuseClearly) {
  // Sets the flag directly instead of opening an archive. No dialog is expected below, because
  // both commands have to refuse before asking anything.
  frame->archiveShown = true;
  ClearStatus();
  EXPECT_FALSE(frame->Action(pvID_OPEN_WITH_TOOL, "0"));
  EXPECT_EQ("External tools open files: the picture shown lies inside an archive.", Status());
  EXPECT_FALSE(frame->Action(pvID_SET_WALLPAPER));
  EXPECT_EQ("Setting a picture in archive as wallpaper is not supported!", Status());
  frame->archiveShown = false;
}

}  // namespace

// "Properties" asks the desktop's file manager (a stand-in on the private
// session bus) for the properties of the selected file, and says so where no
// file manager offers them.
TEST_F(pvFrameDesktopTest, PropertiesAreTheFileManagersOrTheStatusSaysThereAreNone) {
  // A space and a # cannot stand in a file URI as they are. They have to arrive as a%20b%231.jpg,
  // which is how g_filename_to_uri writes them for the comparison.
  const wxString picture = dir.Join("a b#1.jpg");
  ASSERT_TRUE(pvWritePicture(picture, 64, 48));
  ShowPicture(picture);
  gchar* uri = g_filename_to_uri(pvPathBytes(picture).c_str(), nullptr, nullptr);
  const std::string expected = std::string("ShowItemProperties ") + uri + " ";
  g_free(uri);

  ClearStatus();
  EXPECT_FALSE(frame->Action(pvID_PROPERTIES));
  EXPECT_EQ("No file manager of this desktop shows the properties of " + pvUtf8(picture) + ".",
            Status());

  pvStandInService files("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "<node><interface name='org.freedesktop.FileManager1'>"
                         "<method name='ShowItemProperties'><arg type='as' direction='in'/>"
                         "<arg type='s' direction='in'/></method>"
                         "</interface></node>");
  // The service has to be on the bus before the command is sent, or the call would find nobody as
  // above.
  ASSERT_TRUE(files.IsReady());
  ClearStatus();
  SendMenu(pvID_PROPERTIES);
  EXPECT_TRUE(files.WaitFor(expected, 5000)) << ::testing::PrintToString(files.Calls());
  // The status was cleared before the command, so an empty text means that no failure was
  // reported.
  EXPECT_EQ("", Status());
}
