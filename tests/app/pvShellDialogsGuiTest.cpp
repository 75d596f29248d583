/*
 * Runs the dialogs for the browse entries and the file associations without a user and checks what
 * they leave in the registry. wxTEST_DIALOG hands the modal dialog to ExpectCheckList, which
 * copies its contents to a Seen, may change the check boxes and returns the button chosen by the
 * test. The registry is held in memory, so a test can compare its keys before, during and after
 * the dialog. Cancel has to leave them as they were, and OK has to apply the boxes.
 */
#include <wx/checklst.h>
#include <wx/stattext.h>

#include <functional>
#include <string>
#include <vector>

#include "app/pvCheckListDialog.h"
#include "app/pvMemoryRegistry.h"
#include "app/pvShellDialogs.h"
#include "support/pvGuiTest.h"

namespace {

// Answers the check-list dialog: records what it showed, then lets `act`
// change the check boxes and returns `answer`.
struct Seen {
  wxString caption;
  wxString message;
  std::vector<wxString> items;
  // Positions of the checked boxes in ascending order, as they stood before `act` changed them.
  std::vector<int> checked;
};

// OnInvoked() is const, so what it sees leaves through the `seen` pointer. The Seen must outlive
// the wxTEST_DIALOG statement that uses this object.
class ExpectCheckList : public wxExpectModalBase<pvCheckListDialog, ExpectCheckList> {
 public:
  ExpectCheckList(int answer, Seen* seen, std::function<void(wxCheckListBox*)> act = nullptr)
      : answer(answer), seen(seen), act(std::move(act)) {}

 protected:
  int OnInvoked(pvCheckListDialog* dialog) const override {
    // The controls are found by the names wxWidgets gives them by default. If one is not found,
    // its part of Seen stays empty and the test's comparisons fail instead of crashing.
    auto* list = dynamic_cast<wxCheckListBox*>(wxWindow::FindWindowByName("listBox", dialog));
    auto* text = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("staticText", dialog));
    seen->caption = dialog->GetTitle();
    if (text) seen->message = text->GetLabel();
    if (list) {
      for (unsigned i = 0; i < list->GetCount(); ++i) {
        seen->items.push_back(list->GetString(i));
        if (list->IsChecked(i)) seen->checked.push_back(int(i));
      }
      if (act) act(list);
    }
    // Runs while the dialog is still open, which lets a test look at the registry between opening
    // and answer.
    if (onShow) onShow();
    return answer;
  }
  wxString GetDefaultDescription() const override { return "the check-list dialog"; }

 public:
  std::function<void()> onShow;

 private:
  int answer;
  Seen* seen;
  std::function<void(wxCheckListBox*)> act;
};

const char* const kCommand = "\"/opt/pv/bin/pictova\" \"%1\"";

class ShellDialogs : public testing::Test {
 protected:
  // Must be declared before `shell`, whose initializer uses it.
  pvMemoryRegistry registry;
  pvShellIntegration shell{registry, kCommand, "\"/opt/pv/bin/pictova\"",
                           pvShellIntegration::DefaultProgIds(), "Browse with Pictova"};
};

TEST_F(ShellDialogs, BrowseEntriesAreTakenOutWhileAskedAndCancelPutsThemBack) {
  shell.SetBrowseEntries({0, 2});
  const auto before = registry.Keys();
  Seen seen;
  bool emptyWhileShown = false;
  ExpectCheckList cancel(wxID_CANCEL, &seen);
  cancel.onShow = [&] {
    // Entries 0 and 2 were set above, so their absence at this moment shows that they were taken
    // out for the time of the question.
    emptyWhileShown = !registry.KeyExists(pvShellIntegration::BrowseKey(0)) &&
                      !registry.KeyExists(pvShellIntegration::BrowseKey(2));
  };
  wxTEST_DIALOG(EXPECT_FALSE(pvEditBrowseEntries(nullptr, shell, "Shell Integration")), cancel);
  EXPECT_TRUE(emptyWhileShown);
  EXPECT_EQ(registry.Keys(), before);
  EXPECT_EQ(seen.caption, "Shell Integration");
  EXPECT_EQ(
      seen.message,
      "Please select where to add\n\"Browse with Pictova\" entry:\n(ContextMenu on right click)");
  EXPECT_EQ(seen.items, (std::vector<wxString>{"Drive", "Directory", "File"}));
  EXPECT_EQ(seen.checked, (std::vector<int>{0, 2}));

  Seen again;
  // The dialog opens with 0 and 2 checked again. Clearing both and checking 1 shows that OK writes
  // the new choice instead of adding it to the old one.
  ExpectCheckList onlyFolders(wxID_OK, &again, [](wxCheckListBox* list) {
    list->Check(0, false);
    list->Check(1, true);
    list->Check(2, false);
  });
  wxTEST_DIALOG(EXPECT_TRUE(pvEditBrowseEntries(nullptr, shell, "Shell Integration")), onlyFolders);
  EXPECT_FALSE(registry.KeyExists(pvShellIntegration::BrowseKey(0)));
  EXPECT_TRUE(registry.KeyExists(pvShellIntegration::BrowseKey(1)));
  EXPECT_FALSE(registry.KeyExists(pvShellIntegration::BrowseKey(2)));
}

TEST_F(ShellDialogs, AssociationDialogChecksOurExtensionsAndUncheckingAllGivesThemBack) {
  // The type's own key is needed as well as the extension's, because a remembered type is given
  // back only while it still exists.
  registry.WriteValue("HKCR\\pngfile", "", "x");
  registry.WriteValue("HKCR\\.png", "", "pngfile");
  shell.RegisterApplication(true);
  shell.Associate(".png", true);
  // "*.jpg" appears twice on purpose. The dialog lists each pattern once and sorted, as gif, jpg,
  // png, which puts our ".png" at index 2.
  const wxString wildcard = "Pictures|*.png;*.jpg;*.gif;*.jpg";

  Seen cancelled;
  const auto before = registry.Keys();
  // Box 0 is "*.gif". Checking it and then cancelling must not associate it, so the change may
  // reach the registry only after OK.
  wxTEST_DIALOG(
      EXPECT_FALSE(pvEditFileAssociations(nullptr, shell, "File Association", wildcard)),
      ExpectCheckList(wxID_CANCEL, &cancelled, [](wxCheckListBox* list) { list->Check(0); }));
  EXPECT_EQ(registry.Keys(), before);
  EXPECT_EQ(cancelled.caption, "File Association");
  EXPECT_EQ(cancelled.message, "Please select file extension:");
  EXPECT_EQ(cancelled.items, (std::vector<wxString>{"*.gif", "*.jpg", "*.png"}));
  EXPECT_EQ(cancelled.checked, std::vector<int>{2});

  Seen cleared;
  wxTEST_DIALOG(EXPECT_TRUE(pvEditFileAssociations(nullptr, shell, "File Association", wildcard)),
                ExpectCheckList(wxID_OK, &cleared, [](wxCheckListBox* list) {
                  for (unsigned i = 0; i < list->GetCount(); ++i) list->Check(i, false);
                }));
  wxString type;
  EXPECT_TRUE(registry.ReadValue("HKCR\\.png", "", &type));
  EXPECT_EQ(type, "pngfile");
  // With no extension left, our own type has to go too, and ".png" above must already have its old
  // type back.
  EXPECT_FALSE(registry.KeyExists("HKCR\\Pictova"));
}

}  // namespace
