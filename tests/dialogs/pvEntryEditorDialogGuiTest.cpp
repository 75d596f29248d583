/*
 * Exercises pvEntryEditorDialog, which edits records held as three parallel string columns, by
 * acting on its controls as a user would. The Editor helper owns the dialog and keeps pointers to
 * its list and text fields; Select() and Type() put it into a state, pvClickButton() triggers the
 * action, and Expect() then compares the columns and the list. Selecting overwrites the fields, so
 * a test that wants its own text has to call Type() after Select(). The last two tests answer
 * modal dialogs through wxTEST_DIALOG: the editor itself and the file chooser it opens.
 */
#include <wx/bmpbuttn.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "app/pvEntryEditorDialog.h"
#include "dialogs/pvDialogExpectations.h"
#include "support/pvTempDir.h"

namespace {

using Texts = std::vector<std::string>;

wxArrayString Strings(const Texts& texts) {
  wxArrayString result;
  for (const std::string& text : texts) result.Add(wxString::FromUTF8(text));
  return result;
}

Texts Column(const wxArrayString& column) {
  Texts result;
  for (const wxString& text : column) result.emplace_back(text.utf8_str());
  return result;
}

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Goes depth first in child order, so nested fields are found too. The tests index the result by
// position: 0 is Name, 1 is Exec, 2 is Args.
void CollectTextFields(wxWindow* window, std::vector<wxTextCtrl*>* fields) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(child)) fields->push_back(text);
    CollectTextFields(child, fields);
  }
}

// The dialog as the external-tools command opens it, with handles on the
// controls a user would touch.
struct Editor {
  Editor(const Texts& names, const Texts& execs, const Texts& args)
      : dialog(nullptr, "External Tools", "Name", "Exec", "Args", Strings(names), Strings(execs),
               Strings(args)) {
    // Looked up only now because the controls exist once the dialog is built. The pointer becomes
    // null if the id names no wxListBox; the layout test checks that.
    list = dynamic_cast<wxListBox*>(dialog.FindWindow(pvEntryEditorDialog::ID_LIST));
    CollectTextFields(&dialog, &fields);
  }

  // SetSelection() sends no event when called from code, so a user's click is imitated by sending
  // wxEVT_LISTBOX by hand. ProcessEvent() runs the handlers at once, and the fields can be read as
  // soon as this returns.
  void Select(int index) {
    list->SetSelection(index);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(index);
    list->GetEventHandler()->ProcessEvent(event);
  }

  void Type(const std::string& name, const std::string& exec, const std::string& args) {
    fields[0]->SetValue(wxString::FromUTF8(name));
    fields[1]->SetValue(wxString::FromUTF8(exec));
    fields[2]->SetValue(wxString::FromUTF8(args));
  }

  Texts Fields() const {
    return {Utf8(fields[0]->GetValue()), Utf8(fields[1]->GetValue()), Utf8(fields[2]->GetValue())};
  }

  Texts ListTexts() const {
    Texts texts;
    for (unsigned i = 0; i < list->GetCount(); ++i) texts.push_back(Utf8(list->GetString(i)));
    return texts;
  }

  // The three columns and the list agree with the expected records.
  void Expect(const Texts& names, const Texts& execs, const Texts& args) const {
    // The names are checked twice, in the first column and in the list, so a change that reaches
    // only one of them fails.
    EXPECT_EQ(Column(dialog.GetColumn1()), names);
    EXPECT_EQ(Column(dialog.GetColumn2()), execs);
    EXPECT_EQ(Column(dialog.GetColumn3()), args);
    EXPECT_EQ(ListTexts(), names);
  }

  // Owns the controls; list and fields only point into it and are valid as long as it lives.
  pvEntryEditorDialog dialog;
  wxListBox* list = nullptr;
  std::vector<wxTextCtrl*> fields;
};

const Texts kNames = {"Viewer", "Map"};
const Texts kExecs = {"/usr/bin/eog", "xdg-open"};
const Texts kArgs = {"%f", "https://maps.example/?ll=%la,%lo"};

TEST(EntryEditorDialog, ShowsTheListTheThreeFieldsAndTheStockButtons) {
  Editor editor(kNames, kExecs, kArgs);
  pvEntryEditorDialog& dialog = editor.dialog;
  EXPECT_EQ(dialog.GetName(), "dialog");
  EXPECT_EQ(Utf8(dialog.GetTitle()), "External Tools");

  ASSERT_NE(editor.list, nullptr);
  EXPECT_EQ(editor.list->GetName(), "listBox");
  const long listStyle = editor.list->GetWindowStyleFlag();
  EXPECT_TRUE(listStyle & wxLB_HSCROLL);
  EXPECT_FALSE(listStyle & wxLB_ALWAYS_SB);
  EXPECT_FALSE(listStyle & (wxLB_MULTIPLE | wxLB_EXTENDED));
  EXPECT_EQ(editor.ListTexts(), kNames);
  EXPECT_EQ(editor.list->GetSelection(), wxNOT_FOUND);

  ASSERT_EQ(editor.fields.size(), 3u);
  for (wxTextCtrl* field : editor.fields) {
    EXPECT_EQ(field->GetName(), "text");
    EXPECT_TRUE(field->IsEmpty());
  }
  auto* browse = dynamic_cast<wxBitmapButton*>(dialog.FindWindow(pvEntryEditorDialog::ID_BROWSE));
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(browse->GetParent(), editor.fields[1]->GetParent());
  EXPECT_NE(dynamic_cast<wxStaticLine*>(wxWindow::FindWindowByName("staticLine", &dialog)),
            nullptr);

  Texts labels;
  // Only direct children are scanned, so the labels must sit on the dialog itself, in the order
  // Name, Exec, Args.
  for (wxWindow* child : dialog.GetChildren())
    if (auto* label = dynamic_cast<wxStaticText*>(child)) labels.push_back(Utf8(label->GetLabel()));
  EXPECT_EQ(labels, (Texts{"Name", "Exec", "Args"}));

  for (int id : {wxID_DELETE, wxID_ADD, wxID_REPLACE, wxID_OK, wxID_CANCEL}) {
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    // Replace says what it does, not GTK's "Find and Replace".
    EXPECT_EQ(Utf8(button->GetLabel()),
              id == wxID_REPLACE ? std::string("&Replace") : Utf8(wxGetStockLabel(id)))
        << id;
  }

  dialog.Show();
  pvPumpEvents(100);
  pvExpectNothingClipped(&dialog);
  dialog.Hide();
}

TEST(EntryEditorDialog, SelectingAnEntryFillsTheThreeFields) {
  Editor editor(kNames, kExecs, kArgs);
  editor.Select(1);
  EXPECT_EQ(editor.Fields(), (Texts{"Map", "xdg-open", "https://maps.example/?ll=%la,%lo"}));
  editor.Select(0);
  EXPECT_EQ(editor.Fields(), (Texts{"Viewer", "/usr/bin/eog", "%f"}));
}

TEST(EntryEditorDialog, AddAppendsTheFieldsUnlessTheFirstIsEmpty) {
  Editor editor(kNames, kExecs, kArgs);
  // Only the first field decides: this is refused though the other two are filled, while the Gimp
  // record below is accepted with empty arguments.
  editor.Type("", "/usr/bin/gimp", "%f");
  pvClickButton(&editor.dialog, wxID_ADD);
  editor.Expect(kNames, kExecs, kArgs);

  editor.Type("Gimp", "/usr/bin/gimp", "");
  pvClickButton(&editor.dialog, wxID_ADD);
  editor.Expect({"Viewer", "Map", "Gimp"}, {"/usr/bin/eog", "xdg-open", "/usr/bin/gimp"},
                {"%f", "https://maps.example/?ll=%la,%lo", ""});

  // Adding from a selected entry makes a second record, it replaces nothing.
  editor.Select(0);
  pvClickButton(&editor.dialog, wxID_ADD);
  // The repeated name Viewer is kept as a fourth record; names need not be unique.
  editor.Expect({"Viewer", "Map", "Gimp", "Viewer"},
                {"/usr/bin/eog", "xdg-open", "/usr/bin/gimp", "/usr/bin/eog"},
                {"%f", "https://maps.example/?ll=%la,%lo", "", "%f"});
}

TEST(EntryEditorDialog, ReplaceNeedsASelectionAndAFirstField) {
  Editor editor(kNames, kExecs, kArgs);
  // Nothing is selected yet, so a full set of fields still changes nothing.
  editor.Type("Atlas", "atlas", "%la %lo");
  pvClickButton(&editor.dialog, wxID_REPLACE);
  editor.Expect(kNames, kExecs, kArgs);

  // Selecting comes first because it would overwrite typed text. The empty first field then blocks
  // the replacement.
  editor.Select(1);
  editor.Type("", "atlas", "%la %lo");
  pvClickButton(&editor.dialog, wxID_REPLACE);
  editor.Expect(kNames, kExecs, kArgs);

  editor.Type("Atlas", "atlas", "%la %lo");
  pvClickButton(&editor.dialog, wxID_REPLACE);
  editor.Expect({"Viewer", "Atlas"}, {"/usr/bin/eog", "atlas"}, {"%f", "%la %lo"});
  EXPECT_EQ(editor.list->GetSelection(), 1);
}

TEST(EntryEditorDialog, DeleteNeedsASelectionAndKeepsTheColumnsParallel) {
  Editor editor({"A", "B", "C"}, {"a", "b", "c"}, {"1", "2", "3"});
  pvClickButton(&editor.dialog, wxID_DELETE);
  editor.Expect({"A", "B", "C"}, {"a", "b", "c"}, {"1", "2", "3"});

  editor.Select(1);
  pvClickButton(&editor.dialog, wxID_DELETE);
  editor.Expect({"A", "C"}, {"a", "c"}, {"1", "3"});

  // Nothing stays selected, so a second Delete removes nothing more.
  pvClickButton(&editor.dialog, wxID_DELETE);
  editor.Expect({"A", "C"}, {"a", "c"}, {"1", "3"});

  // Deleting B moved C from index 2 to 1; its three fields must have moved together.
  editor.Select(1);
  EXPECT_EQ(editor.Fields(), (Texts{"C", "c", "3"}));
  editor.Select(0);
  pvClickButton(&editor.dialog, wxID_DELETE);
  // The selection is gone after a Delete, so index 0 is selected again before the last record is
  // removed.
  editor.Select(0);
  pvClickButton(&editor.dialog, wxID_DELETE);
  editor.Expect({}, {}, {});
}

TEST(EntryEditorDialog, OkReturnsTheEditedColumnsToTheCaller) {
  Editor editor(kNames, kExecs, kArgs);
  int result = 0;
  wxTEST_DIALOG(result = editor.dialog.ShowModal(),
                pvExpectDialog<pvEntryEditorDialog>([&](pvEntryEditorDialog* shown) {
                  // Viewer goes and Gimp is appended to what is left, giving Map, Gimp.
                  // editor.dialog and shown are the same object, so the helper's methods work
                  // while ShowModal() is running.
                  editor.Select(0);
                  pvClickButton(shown, wxID_DELETE);
                  editor.Type("Gimp", "/usr/bin/gimp", "%f");
                  pvClickButton(shown, wxID_ADD);
                  pvClickButton(shown, wxID_OK);
                  // This value, and not the click on OK, is what ShowModal() returns here.
                  return wxID_OK;
                }));
  EXPECT_EQ(result, wxID_OK);
  editor.Expect({"Map", "Gimp"}, {"xdg-open", "/usr/bin/gimp"},
                {"https://maps.example/?ll=%la,%lo", "%f"});
}

TEST(EntryEditorDialog, BrowseButtonPutsTheChosenFileIntoThePathField) {
  pvTempDir dir;
  const wxString program = dir.Join("viewer");
  ASSERT_TRUE(wxFile().Create(program));

  Editor editor(kNames, kExecs, kArgs);
  // Fills the path field with /usr/bin/eog, from which the folder and file name expected below are
  // derived.
  editor.Select(0);
  wxTEST_DIALOG(pvClickButton(&editor.dialog, pvEntryEditorDialog::ID_BROWSE),
                pvExpectDialog<wxFileDialog>([&](wxFileDialog* chooser) {
                  // The chooser starts at the current program, offering
                  // every file (programs seldom have an extension).
                  EXPECT_EQ(Utf8(chooser->GetDirectory()), "/usr/bin");
                  EXPECT_EQ(Utf8(chooser->GetFilename()), "eog");
                  EXPECT_EQ(Utf8(chooser->GetWildcard()), "*");
                  // GTK's chooser takes a new selection in its own time.
                  chooser->SetPath(program);
                  EXPECT_TRUE(pvWaitUntil([&] { return chooser->GetPath() == program; }));
                  return wxID_OK;
                }));
  EXPECT_EQ(Utf8(editor.fields[1]->GetValue()), Utf8(program));

  // Cancel must leave the path chosen a moment ago, neither emptied nor reset to the first
  // program.
  wxTEST_DIALOG(pvClickButton(&editor.dialog, pvEntryEditorDialog::ID_BROWSE),
                pvExpectDialog<wxFileDialog>([](wxFileDialog*) { return wxID_CANCEL; }));
  EXPECT_EQ(Utf8(editor.fields[1]->GetValue()), Utf8(program));
}

}  // namespace
