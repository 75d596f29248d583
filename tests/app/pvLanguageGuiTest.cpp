// Switching the language: the "&Language" command's dialog, SetLanguage with
// the catalogues in the program folder, and the whole interface changing at
// once; and the image library's messages on the screen.

#include <wx/choicdlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <vector>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "frame/pvLanguageDialog.h"
#include "frame/pvMenuLabel.h"
#include "frame/pvMenuTable.h"
#include "support/pvFixtures.h"
#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"
#include "view/pvSingleScrolled.h"
// FreeImage last: its header breaks wx headers included after it.
#include "engine/pvImageEngine.h"

namespace {

// Answers the language dialog with the entry `choose` (or cancels), noting
// what the dialog offered.
class pvExpectLanguageChoice
    : public wxExpectModalBase<wxSingleChoiceDialog, pvExpectLanguageChoice> {
 public:
  struct Seen {
    wxArrayString entries;
    int selection = -1;
    wxString title;
  };
  pvExpectLanguageChoice(const wxString& choose, Seen* seen, int answer = wxID_OK)
      : choose(choose), seen(seen), answer(answer) {}

 protected:
  int OnInvoked(wxSingleChoiceDialog* dialog) const override {
    wxListBox* list = nullptr;
    for (wxWindow* child : dialog->GetChildren())
      if (!list) list = dynamic_cast<wxListBox*>(child);
    EXPECT_TRUE(list);
    if (!list) return wxID_CANCEL;
    seen->entries = list->GetStrings();
    seen->selection = dialog->GetSelection();
    seen->title = dialog->GetTitle();
    if (answer == wxID_OK) {
      const int index = list->FindString(choose, true);
      EXPECT_NE(wxNOT_FOUND, index) << choose.utf8_str().data();
      if (index != wxNOT_FOUND) dialog->SetSelection(index);
    }
    return answer;
  }
  wxString GetDefaultDescription() const override { return "the language dialog"; }

 private:
  wxString choose;
  Seen* seen;
  int answer;
};

// One translated text of the interface: where it is and what it shows.
struct Text {
  wxString where;
  wxString shown;
  wxString key;  // the catalogue key it was made from, when known
};

void MenuTexts(wxMenu* menu, const wxString& where, std::vector<Text>* out) {
  if (!menu) return;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    out->push_back({where + "/" + item->GetItemLabel(), item->GetItemLabel(), wxString()});
    if (item->GetSubMenu()) MenuTexts(item->GetSubMenu(), where + "/" + item->GetItemLabel(), out);
  }
}

// Every translated text of the main window's bars and popup menus, in a fixed
// order; menu texts are their own keys, tool tips come from menu labels.
std::vector<Text> InterfaceTexts(pvFrame* frame) {
  std::vector<Text> texts;
  wxMenuBar* bar = frame->GetMenuBar();
  for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
    texts.push_back({"menu bar", bar->GetMenuLabel(i), wxString()});
    MenuTexts(bar->GetMenu(i), bar->GetMenuLabel(i), &texts);
  }
  if (wxToolBar* tools = frame->GetToolBar()) {
    for (size_t i = 0; i < tools->GetToolsCount(); ++i) {
      const wxToolBarToolBase* tool = tools->GetToolByPos(int(i));
      if (tool->IsSeparator()) continue;
      const char* key = pvFindMenuLabel(tool->GetId());
      texts.push_back({"tool tip", tool->GetShortHelp(), key ? wxString(key) : wxString("?")});
      texts.push_back({"tool label", tool->GetLabel(), key ? wxString(key) : wxString("?")});
    }
  }
  if (frame->dirCtrl) MenuTexts(frame->dirCtrl->contextMenu, "tree popup", &texts);
  if (frame->pictureView) MenuTexts(frame->pictureView->contextMenu, "view popup", &texts);
  return texts;
}

// What `english` (a text of InterfaceTexts in English) must read now.
wxString Expected(const Text& english) {
  if (!english.key.empty()) return StripMenuLabel(wxGetTranslation(english.key));
  // An external tool's item: the tool's own name in the translated frame.
  const wxString tool = "Open with ";
  if (english.shown.StartsWith(tool)) {
    wxString label = wxGetTranslation("Open with %TOOL%");
    label.Replace("%TOOL%", english.shown.Mid(tool.length()));
    return label;
  }
  return wxGetTranslation(english.shown);
}

class LanguageGuiTest : public testing::Test {
 protected:
  void SetUp() override {
    app = &wxGetApp();
    savedProgramDir = app->GetProgramDir();
    app->SetProgramDir(dir.Path());
    const wxString built = wxFileName(PV_BINARY_DIR, "pictova_de.mo").GetFullPath();
    ASSERT_TRUE(wxFileName::FileExists(built)) << "not built: " << built.utf8_str().data();
    ASSERT_TRUE(pvWriteFile(dir.Join("pictova_de.mo"), pvReadFile(built)));
    ASSERT_TRUE(app->SetLanguage(dir.Path(), wxLANGUAGE_ENGLISH));
    frame = pvTestMakeFrame();
    ASSERT_TRUE(frame);
  }
  void TearDown() override {
    app->SetLanguage(dir.Path(), wxLANGUAGE_ENGLISH);
    pvTestDestroyFrame();
    app->SetProgramDir(savedProgramDir);
  }

  bool Choose(const wxString& entry, pvExpectLanguageChoice::Seen* seen) {
    bool result = false;
    wxTEST_DIALOG(result = pvChooseLanguage(frame), pvExpectLanguageChoice(entry, seen));
    return result;
  }

  // Every text of `english` reads as the catalogue in force translates it,
  // and `minChanged` of them differ from English.
  void ExpectInterfaceTranslated(const std::vector<Text>& english, size_t minChanged) {
    const std::vector<Text> now = InterfaceTexts(frame);
    ASSERT_EQ(english.size(), now.size());
    size_t changed = 0;
    for (size_t i = 0; i < english.size(); ++i) {
      SCOPED_TRACE((english[i].where + ": " + english[i].shown).utf8_str().data());
      EXPECT_EQ(Expected(english[i]), now[i].shown);
      changed += now[i].shown != english[i].shown;
    }
    EXPECT_GE(changed, minChanged);
  }

  void ExpectInterfaceEnglish(const std::vector<Text>& english) {
    const std::vector<Text> now = InterfaceTexts(frame);
    ASSERT_EQ(english.size(), now.size());
    for (size_t i = 0; i < english.size(); ++i) EXPECT_EQ(english[i].shown, now[i].shown);
  }

  pvApp* app = nullptr;
  pvFrame* frame = nullptr;
  pvTempDir dir;
  wxString savedProgramDir;
};

}  // namespace

TEST_F(LanguageGuiTest, SwitchesTheWholeInterfaceToGermanAndBackAtOnce) {
  const std::vector<Text> english = InterfaceTexts(frame);
  ASSERT_GT(english.size(), 100u);

  pvExpectLanguageChoice::Seen seen;
  EXPECT_TRUE(Choose("German  (de)", &seen));
  EXPECT_EQ("Language", seen.title);
  ASSERT_EQ(2u, seen.entries.size());
  EXPECT_EQ("English  (en)", seen.entries[0]);
  EXPECT_EQ("German  (de)", seen.entries[1]);
  EXPECT_EQ(0, seen.selection);
  EXPECT_EQ(wxLANGUAGE_GERMAN, app->GetLanguage());

  // A few texts spelled out, so that a catalogue that translated nothing
  // could not pass.
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ("&Datei", bar->GetMenuLabel(0));
  EXPECT_EQ("&Speichern\tCtrl+S", bar->FindItem(pvID_SAVE)->GetItemLabel());
  EXPECT_EQ("&Sprache", bar->FindItem(pvID_LANGUAGE)->GetItemLabel());
  ASSERT_TRUE(frame->GetToolBar());
  EXPECT_EQ("Speichern", frame->GetToolBar()->GetToolShortHelp(pvID_SAVE));
  ASSERT_TRUE(frame->dirCtrl && frame->dirCtrl->contextMenu);
  EXPECT_EQ("Datei &kopieren\tCtrl+C",
            frame->dirCtrl->contextMenu->FindItem(pvID_COPY_FILE)->GetItemLabel());
  ExpectInterfaceTranslated(english, english.size() * 3 / 4);

  // The dialog now speaks German and offers the language in force.
  EXPECT_TRUE(Choose("English  (en)", &seen));
  EXPECT_EQ("Sprache", seen.title);
  EXPECT_EQ(1, seen.selection);
  EXPECT_EQ(wxLANGUAGE_ENGLISH, app->GetLanguage());
  ExpectInterfaceEnglish(english);
}

TEST_F(LanguageGuiTest, MissingCatalogueSaysSoAndLeavesEnglishInForce) {
  const std::vector<Text> english = InterfaceTexts(frame);
  // Listed, since the tables know the name, but no catalogue.
  ASSERT_TRUE(pvWriteFile(dir.Join("pictova_fr.mo"), "garbage, not a message catalogue"));
  ASSERT_TRUE(app->SetLanguage(dir.Path(), wxLANGUAGE_GERMAN));
  ASSERT_EQ("&Datei", frame->GetMenuBar()->GetMenuLabel(0));

  pvExpectLanguageChoice::Seen seen;
  bool result = true;
  wxTEST_DIALOG(result = pvChooseLanguage(frame), pvExpectLanguageChoice("French  (fr)", &seen),
                pvExpectMessageBox(wxID_OK, "Cannot find its mo file!", "Language"));
  EXPECT_FALSE(result);
  ASSERT_EQ(3u, seen.entries.size());
  EXPECT_EQ("French  (fr)", seen.entries[1]);
  EXPECT_EQ(2, seen.selection) << "the language in force is preselected";
  EXPECT_EQ(wxLANGUAGE_ENGLISH, app->GetLanguage());
  ExpectInterfaceEnglish(english);
}

TEST_F(LanguageGuiTest, CancellingChangesNothing) {
  ASSERT_TRUE(app->SetLanguage(dir.Path(), wxLANGUAGE_GERMAN));
  pvExpectLanguageChoice::Seen seen;
  bool result = true;
  wxTEST_DIALOG(result = pvChooseLanguage(frame),
                pvExpectLanguageChoice("English  (en)", &seen, wxID_CANCEL));
  EXPECT_FALSE(result);
  EXPECT_EQ(wxLANGUAGE_GERMAN, app->GetLanguage());
  EXPECT_EQ("&Datei", frame->GetMenuBar()->GetMenuLabel(0));
}

TEST_F(LanguageGuiTest, SetLanguageLooksForTheCanonicalNameThenTheLanguage) {
  // Catalogues of their own for Austrian German and for English, compiled
  // the way the build does it; English must never use one.
  auto compile = [this](const wxString& folder, const wxString& name, const wxString& file) {
    const wxString po = dir.Join(name + ".po");
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return pvWriteFile(po,
                       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                       "msgid \"&File\"\nmsgstr \"" +
                           std::string(file.utf8_str()) + "\"\n") &&
           std::system(
               ("msgfmt -o '" + folder + "/pictova_" + name + ".mo' '" + po + "'").utf8_str()) == 0;
  };
  const wxString austrian = dir.Join("austrian");
  ASSERT_TRUE(compile(austrian, "de_AT", "&Datei (AT)"));
  ASSERT_TRUE(compile(austrian, "en", "&File (en)"));
  ASSERT_TRUE(pvWriteFile(dir.Join("pictova_it.mo"), "not a catalogue"));

  const struct {
    const char* what;
    wxString folder;
    int language;
    bool found;
    int inForce;
    const char* file;
  } cases[] = {
      {"German", dir.Path(), wxLANGUAGE_GERMAN, true, wxLANGUAGE_GERMAN, "&Datei"},
      {"Austrian falls back to German", dir.Path(), wxLANGUAGE_GERMAN_AUSTRIAN, true,
       wxLANGUAGE_GERMAN_AUSTRIAN, "&Datei"},
      {"Austrian of its own", austrian, wxLANGUAGE_GERMAN_AUSTRIAN, true,
       wxLANGUAGE_GERMAN_AUSTRIAN, "&Datei (AT)"},
      {"German from a folder without it", austrian, wxLANGUAGE_GERMAN, false, wxLANGUAGE_ENGLISH,
       "&File"},
      {"French, no file", dir.Path(), wxLANGUAGE_FRENCH, false, wxLANGUAGE_ENGLISH, "&File"},
      {"Italian, a broken file", dir.Path(), wxLANGUAGE_ITALIAN, false, wxLANGUAGE_ENGLISH,
       "&File"},
      {"unknown language", dir.Path(), wxLANGUAGE_UNKNOWN, false, wxLANGUAGE_ENGLISH, "&File"},
      {"English needs no catalogue and takes none", austrian, wxLANGUAGE_ENGLISH, true,
       wxLANGUAGE_ENGLISH, "&File"},
      {"nor does American English", austrian, wxLANGUAGE_ENGLISH_US, true, wxLANGUAGE_ENGLISH_US,
       "&File"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Start from German each time, so that a failure visibly returns to English.
    ASSERT_TRUE(app->SetLanguage(dir.Path(), wxLANGUAGE_GERMAN));
    EXPECT_EQ(c.found, app->SetLanguage(c.folder, c.language));
    EXPECT_EQ(c.inForce, app->GetLanguage());
    EXPECT_EQ(c.file, wxGetTranslation("&File"));
    EXPECT_EQ(c.file, frame->GetMenuBar()->GetMenuLabel(0)) << "menu bar rebuilt at once";
  }
}

TEST_F(LanguageGuiTest, ImageLibraryMessagesReachStatusBarOrMessageBox) {
  app->InstallImageMessageHandler();
  app->SetInterruptRequested(false);
  frame->EnableCommand(pvID_INTERRUPT, true);

  // Warnings only go to the status bar, shown as they are.
  for (const char* text : {"Warning: parsing error. Image may be incomplete", "Exif: 100%s %d"}) {
    SCOPED_TRACE(text);
    OnImageLibraryMessage(FIF_JPEG, text);
    EXPECT_EQ(text, frame->GetStatusBar()->GetStatusText(0));
    EXPECT_FALSE(app->IsInterruptRequested());
  }
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(pvID_INTERRUPT));

  // Anything else stops the user, and the long operation when one runs;
  // with none running no request is left to end the next one.
  wxTEST_DIALOG(OnImageLibraryMessage(FIF_JPEG, "Premature end of JPEG file"),
                pvExpectMessageBox(wxID_OK, "Premature end of JPEG file", "Message"));
  EXPECT_FALSE(app->IsInterruptRequested());
  app->SetInterruptible(true);
  frame->EnableCommand(pvID_INTERRUPT, true);
  wxTEST_DIALOG(OnImageLibraryMessage(FIF_JPEG, "Premature end of JPEG file"),
                pvExpectMessageBox(wxID_OK, "Premature end of JPEG file", "Message"));
  EXPECT_TRUE(app->IsInterruptRequested());
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(pvID_INTERRUPT));
  EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(pvID_INTERRUPT));
  app->SetInterruptible(false);

  // The caption follows the language.
  app->SetInterruptRequested(false);
  ASSERT_TRUE(app->SetLanguage(dir.Path(), wxLANGUAGE_GERMAN));
  wxTEST_DIALOG(OnImageLibraryMessage(FIF_TIFF, "Cannot open file"),
                pvExpectMessageBox(wxID_OK, "Cannot open file", "Meldung"));

  pvSetImageMessageHandler(nullptr);
  app->SetInterruptRequested(false);
}
