// The dialogs' own texts and the keys callers hand them go through the
// message catalogue: with a German catalogue installed every one of them
// appears translated.

#include <wx/checklst.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <string>
#include <utility>
#include <vector>

#include "app/pvCheckListDialog.h"
#include "app/pvEntryEditorDialog.h"
#include "app/pvPositionDialog.h"
#include "app/pvPrompts.h"
#include "dialogs/pvDialogExpectations.h"
#include "support/pvTempDir.h"

namespace {

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Keys have to match the source texts character for character, including & and line breaks, since
// the lookup is by exact text; a key that differs would simply come back untranslated.
const std::vector<std::pair<const char*, const char*>> kGerman = {
    {"&All", "&Alle"},
    {"&None", "&Keine"},
    {"&Inverse", "&Umkehren"},
    {"&Replace", "&Ersetzen"},
    {"Name", "Bezeichnung"},
    {"Exec", "Programm"},
    {"Args", "Argumente"},
    {"Left", "Links"},
    {"Top", "Oben"},
    {"Please enter the scale ratio:", "Bitte den Maßstab eingeben:"},
    {"&Scale", "&Skalieren"},
    {"It is not a valid number!\nPlease try again...",
     "Das ist keine gültige Zahl!\nBitte noch einmal..."},
    {"Message", "Meldung"},
    {"Please input interval in second:", "Bitte das Intervall in Sekunden eingeben:"},
    {"&Max Concurrent", "&Höchstzahl gleichzeitig"},
};

// Compiles kGerman into a catalogue and makes it the toolkit's translations
// for the object's lifetime.
class pvGermanCatalogue {
 public:
  // Builds the catalogue in three steps: write the .po, let msgfmt compile it to de/pvdialogs.mo,
  // load that. An early return leaves ok false and installs nothing.
  pvGermanCatalogue() {
    const wxString folder = dir.MakeDir("de");
    // The entry with the empty msgid is the header; its charset tells the readers that the
    // non-ASCII letters below are UTF-8.
    wxString po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (const auto& entry : kGerman) {
      wxString id = wxString::FromUTF8(entry.first);
      wxString str = wxString::FromUTF8(entry.second);
      // A quoted .po string cannot span a raw line break, so each one is written as a backslash
      // and n, which msgfmt turns back.
      id.Replace("\n", "\\n");
      str.Replace("\n", "\\n");
      po += "msgid \"" + id + "\"\nmsgstr \"" + str + "\"\n\n";
    }
    wxFFile file(dir.Join("pvdialogs.po"), "w");
    if (!file.IsOpened() || !file.Write(po, wxConvUTF8)) return;
    // Closing flushes the text to disk before msgfmt, a separate process, reads it.
    file.Close();
    wxArrayString output;
    if (wxExecute("msgfmt -o " + folder + "/pvdialogs.mo " + dir.Join("pvdialogs.po"), output,
                  output, wxEXEC_SYNC) != 0)
      return;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(dir.Path());
    auto* translations = new wxTranslations;
    translations->SetLanguage("de");
    ok = translations->AddCatalog("pvdialogs");
    // Set() takes ownership, so the object is not deleted here; the destructor's Set(nullptr)
    // frees it.
    wxTranslations::Set(translations);
  }
  ~pvGermanCatalogue() { wxTranslations::Set(nullptr); }
  bool IsOk() const { return ok; }

 private:
  pvTempDir dir;
  bool ok = false;
};

// Looks at direct children only, in child order, unlike the recursive pvStaticTexts(); a label
// inside a nested panel would be missing from the result.
std::vector<std::string> StaticTexts(wxWindow* window) {
  std::vector<std::string> texts;
  for (wxWindow* child : window->GetChildren())
    if (auto* text = dynamic_cast<wxStaticText*>(child)) texts.push_back(Utf8(text->GetLabel()));
  return texts;
}

TEST(DialogTexts, EveryDialogTextComesFromTheCatalogue) {
  pvGermanCatalogue german;
  if (!german.IsOk()) GTEST_SKIP() << "msgfmt could not build a catalogue";
  // Stops at once if the lookup itself fails, so that later mismatches point at a dialog.
  ASSERT_EQ(Utf8(_("Left")), "Links");

  {
    pvCheckListDialog dialog(nullptr, "m", "c", wxArrayString());
    const struct {
      int id;
      const char* label;
    } buttons[] = {{6106, "&Alle"}, {6107, "&Keine"}, {6108, "&Umkehren"}};
    for (const auto& b : buttons) EXPECT_EQ(Utf8(dialog.FindWindow(b.id)->GetLabel()), b.label);
  }
  {
    pvEntryEditorDialog dialog(nullptr, "c", "Name", "Exec", "Args", wxArrayString(),
                               wxArrayString(), wxArrayString());
    EXPECT_EQ(StaticTexts(&dialog),
              (std::vector<std::string>{"Bezeichnung", "Programm", "Argumente"}));
    EXPECT_EQ(Utf8(dialog.FindWindow(wxID_REPLACE)->GetLabel()), "&Ersetzen");
  }
  {
    pvPositionDialog dialog(nullptr, "t", 10, 10, 0, 0);
    EXPECT_EQ(StaticTexts(&dialog), (std::vector<std::string>{"Links", "Oben"}));
  }
  {
    double result = 0;
    // The expectations are used in order: abc is rejected with the message box, the prompt comes
    // again, and the empty answer ends it with -1. The caption key &Scale arrives as Skalieren,
    // without the & of its translation.
    wxTEST_DIALOG(
        result = AskScaleRatio(nullptr, 1.0),
        pvExpectTextEntry("abc", wxID_OK, "Bitte den Maßstab eingeben:", "Skalieren"),
        pvExpectMessageBox(wxID_OK, "Das ist keine gültige Zahl!\nBitte noch einmal...", "Meldung"),
        pvExpectTextEntry("", wxID_OK, "Bitte den Maßstab eingeben:", "Skalieren"));
    EXPECT_DOUBLE_EQ(result, -1);
  }
  {
    // Starting from 3 and typing 4 shows that the result is the answer and not the initial value.
    int value = 3;
    int result = 0;
    wxTEST_DIALOG(
        result =
            AskPositiveNumber("Please input interval in second:", "&Max Concurrent", value, 0, 60),
        pvExpectNumberEntry(
            4, wxID_OK, "Bitte das Intervall in Sekunden eingeben:", "Höchstzahl gleichzeitig"));
    EXPECT_EQ(result, 4);
  }
}

}  // namespace
