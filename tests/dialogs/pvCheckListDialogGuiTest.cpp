/*
 * Exercises pvCheckListDialog through its real controls. The layout test looks at texts and sizes;
 * the others set marks with SetChecked(), some of them click buttons, and they read the outcome
 * back with GetChecked() and in part IsChecked(). Marks are item indices counted from 0. Two tests
 * run ShowModal() inside wxTEST_DIALOG, where a lambda plays the user before the call returns.
 */
#include <wx/checklst.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/pvCheckListDialog.h"
#include "dialogs/pvDialogExpectations.h"

namespace {

// The number in each text equals the item's index: Items(3) gives *.ext0, *.ext1 and *.ext2, so
// index 3 is the first one that names no item.
wxArrayString Items(int count) {
  wxArrayString items;
  for (int i = 0; i < count; ++i) items.Add(wxString::Format("*.ext%d", i));
  return items;
}

wxArrayInt Indices(std::initializer_list<int> indices) {
  wxArrayInt result;
  for (int index : indices) result.Add(index);
  return result;
}

std::vector<int> Vector(const wxArrayInt& indices) {
  return std::vector<int>(indices.begin(), indices.end());
}

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

TEST(CheckListDialog, ShowsTheMessageItemsAndButtonsAsLaidOut) {
  const wxString message = "Please select where to add\n\"Browse with Pictova\" entry:";
  wxArrayString items;
  items.Add("Drive");
  items.Add("Directory");
  items.Add("File");
  pvCheckListDialog dialog(nullptr, message, "Shell Integration", items);

  EXPECT_EQ(dialog.GetName(), "dialog");
  EXPECT_EQ(Utf8(dialog.GetTitle()), "Shell Integration");
  EXPECT_EQ(dialog.GetWindowStyleFlag() & wxDEFAULT_DIALOG_STYLE, wxDEFAULT_DIALOG_STYLE);

  auto* text = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("staticText", &dialog));
  ASSERT_NE(text, nullptr);
  // One control has to hold the whole message, line break included, as only the first match by
  // name is compared.
  EXPECT_EQ(Utf8(text->GetLabel()), Utf8(message));

  auto* list = dynamic_cast<wxCheckListBox*>(wxWindow::FindWindowByName("listBox", &dialog));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 3u);
  EXPECT_EQ(list->GetString(1), "Directory");

  const struct {
    int id;
    const char* label;
  } buttons[] = {{6106, "&All"}, {6107, "&None"}, {6108, "&Inverse"}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.label);
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(b.id));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Utf8(button->GetLabel()), b.label);
  }
  EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
  EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);

  // pvExpectNothingClipped() passes over hidden children and needs final sizes, so the dialog is
  // shown and events are pumped before the check.
  dialog.Show();
  pvPumpEvents(100);
  pvExpectNothingClipped(&dialog);
  dialog.Hide();
}

TEST(CheckListDialog, ButtonsCheckUncheckAndFlipEveryItem) {
  const struct {
    const char* name;
    std::initializer_list<int> before;
    int button;
    std::vector<int> after;
  } cases[] = {
      {"All from none", {}, 6106, {0, 1, 2, 3}},    {"All from some", {1, 3}, 6106, {0, 1, 2, 3}},
      {"None from some", {0, 2}, 6107, {}},         {"None from all", {0, 1, 2, 3}, 6107, {}},
      {"Inverse of 0 and 2", {0, 2}, 6108, {1, 3}}, {"Inverse of none", {}, 6108, {0, 1, 2, 3}},
      {"Inverse of all", {0, 1, 2, 3}, 6108, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pvCheckListDialog dialog(nullptr, "Please select file extension:", "File Association",
                             Items(4));
    dialog.SetChecked(Indices(c.before));
    ASSERT_TRUE(pvClickButton(&dialog, c.button));
    EXPECT_EQ(Vector(dialog.GetChecked()), c.after);
    for (int i = 0; i < 4; ++i) {
      // IsChecked() has to agree with GetChecked() item by item: for {1, 3} the loop expects
      // false, true, false, true.
      const bool expected = std::find(c.after.begin(), c.after.end(), i) != c.after.end();
      EXPECT_EQ(dialog.IsChecked(i), expected) << "item " << i;
    }
  }
}

TEST(CheckListDialog, EmptyListButtonsDoNothingAndOkReturnsNoSelection) {
  pvCheckListDialog dialog(nullptr, "Please select file extension:", "File Association",
                           wxArrayString());
  dialog.SetChecked(Indices({0, 1}));
  int result = 0;
  wxTEST_DIALOG(result = dialog.ShowModal(),
                pvExpectDialog<pvCheckListDialog>([](pvCheckListDialog* shown) {
                  // Inverse is tried after All and again after None. pvClickButton() fails the
                  // test on a disabled button, so the three must stay enabled even with no items.
                  for (int id : {6106, 6108, 6107, 6108}) pvClickButton(shown, id);
                  return wxID_OK;
                }));
  EXPECT_EQ(result, wxID_OK);
  EXPECT_TRUE(dialog.GetChecked().empty());
  EXPECT_FALSE(dialog.IsChecked(0));
}

TEST(CheckListDialog, SetCheckedSkipsIndicesThatNameNoItem) {
  pvCheckListDialog dialog(nullptr, "m", "c", Items(3));
  // With three items the valid range is 0 to 2, so -1, 3 and 99 drop out. The rest comes back in
  // ascending order although 2 was given before 0.
  dialog.SetChecked(Indices({-1, 2, 3, 99, 0}));
  EXPECT_EQ(Vector(dialog.GetChecked()), (std::vector<int>{0, 2}));
  EXPECT_FALSE(dialog.IsChecked(-1));
  EXPECT_FALSE(dialog.IsChecked(3));
}

TEST(CheckListDialog, ModalAnswerKeepsTheMarksMadeInTheDialog) {
  // What the shell-integration command does: start from the current state,
  // let the user change it, read the result after OK.
  pvCheckListDialog dialog(nullptr, "Please select file extension:", "File Association", Items(4));
  dialog.SetChecked(Indices({0, 2}));
  int result = 0;
  wxTEST_DIALOG(
      result = dialog.ShowModal(), pvExpectDialog<pvCheckListDialog>([](pvCheckListDialog* shown) {
        pvClickButton(shown, pvCheckListDialog::ID_INVERSE);
        auto* list = dynamic_cast<wxCheckListBox*>(wxWindow::FindWindowByName("listBox", shown));
        // The marks go from {0, 2} to {1, 3} by the inversion and to {0, 1, 3} here. Check()
        // called from code sends no event, so the dialog cannot rely on one to learn of this mark.
        list->Check(0);
        return wxID_OK;
      }));
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(Vector(dialog.GetChecked()), (std::vector<int>{0, 1, 3}));
}

}  // namespace
