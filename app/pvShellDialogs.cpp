/*
 * Builds the shell-integration object from the application's data and runs two modal check lists
 * over it, one for browse entries and one for file associations. Both tick the boxes that match
 * the present registry state and write the new choice after OK. They differ on Cancel: the first
 * has already deleted the entries and must restore them, while the second has written nothing yet.
 */
#include "app/pvShellDialogs.h"

#include <wx/intl.h>

#include "app/pvApp.h"
#include "app/pvCheckListDialog.h"

pvShellIntegration pvMakeShellIntegration(pvRegistry& registry) {
  const pvApp& app = wxGetApp();
  return pvShellIntegration(registry, app.openCommand, app.quotedExe, app.defaultProgIds,
                            _("Browse with Pictova"));
}

bool pvEditBrowseEntries(wxWindow* parent, pvShellIntegration& shell, const wxString& caption) {
  // Taken out while the dialog is up; Cancel puts back exactly these.
  const std::vector<int> current = shell.SetBrowseEntries({});
  // Row order must match the entry indices 0, 1 and 2, because ticked rows go straight to
  // SetBrowseEntries as indices.
  wxArrayString items;
  items.push_back(_("Drive"));
  items.push_back(_("Directory"));
  items.push_back(_("File"));
  pvCheckListDialog dialog(
      parent,
      _("Please select where to add\n\"Browse with Pictova\" entry:\n(ContextMenu on right click)"),
      caption, items);
  wxArrayInt checked;
  for (int index : current) checked.push_back(index);
  dialog.SetChecked(checked);
  if (dialog.ShowModal() != wxID_OK) {
    shell.SetBrowseEntries(current);
    return false;
  }
  std::vector<int> chosen;
  for (int index : dialog.GetChecked()) chosen.push_back(index);
  // With no box ticked this list is empty, which SetBrowseEntries takes as delete; the entries are
  // already gone.
  shell.SetBrowseEntries(chosen);
  return true;
}

bool pvEditFileAssociations(wxWindow* parent, pvShellIntegration& shell, const wxString& caption,
                            const wxString& wildcard) {
  const wxArrayString patterns = pvShellIntegration::PatternsOf(wildcard);
  wxArrayInt associated;
  for (size_t i = 0; i < patterns.size(); ++i)
    if (shell.IsAssociated(patterns[i])) associated.push_back(int(i));
  pvCheckListDialog dialog(parent, _("Please select file extension:"), caption, patterns);
  dialog.SetChecked(associated);
  if (dialog.ShowModal() != wxID_OK) return false;
  std::vector<bool> checked;
  for (size_t i = 0; i < patterns.size(); ++i) checked.push_back(dialog.IsChecked(int(i)));
  shell.ApplyAssociations(patterns, checked);
  return true;
}
