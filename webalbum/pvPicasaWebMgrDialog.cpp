/*
 * Fills the generic task manager with web album transfers. NewTask runs the modal task editor and
 * turns its entries into a task, CreateTaskThread makes the worker for such a task, and
 * GetColumnText supplies the two columns this manager adds to the grid. The editor's entries go
 * into the values member after each run and seed the next editor.
 */
#include "webalbum/pvPicasaWebMgrDialog.h"

#include <wx/translation.h>

#include "frame/pvMenuLabel.h"
#include "tasks/pvTaskHost.h"
#include "webalbum/pvPicasaWebTask.h"
#include "webalbum/pvPicasaWebTaskDialog.h"
#include "webalbum/pvPicasaWebThread.h"

namespace {

// These numbers are grid columns and also index ExtraLabels, so the order of the labels there must
// match.
enum { kActionColumn = 0, kLoginColumn = 1 };

wxArrayString ExtraLabels() {
  wxArrayString labels;
  labels.push_back(_("Action"));
  labels.push_back(_("Login"));
  return labels;
}

// Serves as a fingerprint of the language: two translated texts joined by a bar, compared with
// builtFor to notice a switch.
wxString Language() { return StripMenuLabel(_("&PicasaWeb Manager")) + "|" + _("&New Task"); }

}  // namespace

pvPicasaWebMgrDialog::pvPicasaWebMgrDialog(wxWindow* parent, wxWindowID id, pvTaskHost* host,
                                           int maxConcurrent)
    : pvManagerDialog(parent, id, StripMenuLabel(_("&PicasaWeb Manager")), host) {
  wxArrayInt base;
  for (int column : {2, 3, 4, 5}) base.push_back(column);
  wxArrayInt extra;
  for (int column : {kActionColumn, kLoginColumn}) extra.push_back(column);
  // A limit of zero or less falls back to 2 tasks at a time.
  InitGrid(maxConcurrent > 0 ? maxConcurrent : 2, base, extra, ExtraLabels());
  builtFor = Language();
}

void pvPicasaWebMgrDialog::RebuildTexts() {
  // The main window asks after every change of its menus; only a change of
  // language is worth rebuilding for.
  if (Language() == builtFor) return;
  builtFor = Language();
  title = StripMenuLabel(_("&PicasaWeb Manager"));
  const wxArrayString labels = ExtraLabels();
  if (wxGrid* grid = GetGrid()) {
    grid->SetColLabelValue(kActionColumn, labels[0]);
    grid->SetColLabelValue(kLoginColumn, labels[1]);
  }
  SetColumnLabels();
  BuildButtons();
  ApplyTitleAndSize();
}

pvManagedTask* pvPicasaWebMgrDialog::NewTask() {
  // Until an editor was closed, the local folder is the one the folder tree
  // stands on now: the tree may have had none when the manager was made.
  if (values.find(kPvValueLocal) == values.end() && host)
    values[kPvValueLocal] = host->GetTaskSourceFolder();
  pvPicasaWebTaskDialog editor(this, wxID_ANY, StripMenuLabel(_("&New Task")), values,
                               host ? host->GetTaskIcon() : wxIcon());
  const int result = editor.ShowModal();
  // Stored before the result is looked at, so a login or folder entered in a cancelled editor is
  // still there next time.
  editor.StoreValues(&values);
  return result == wxID_OK ? editor.BuildTask() : nullptr;
}

// The cast holds as long as the tasks of this manager are the ones NewTask builds; GetColumnText
// relies on the same.
pvTaskThread* pvPicasaWebMgrDialog::CreateTaskThread(pvManagedTask* task) {
  return new pvPicasaWebThread(*static_cast<pvPicasaWebTask*>(task), this);
}

wxString pvPicasaWebMgrDialog::GetColumnText(const pvManagedTask* task, int column) const {
  const auto* web = static_cast<const pvPicasaWebTask*>(task);
  switch (column) {
    case kActionColumn:
      switch (web->action) {
        case pvPicasaWebTask::kUpload:
          return _("Upload");
        case pvPicasaWebTask::kDownload:
          return _("Download");
        case pvPicasaWebTask::kDelete:
          return _("Delete");
        default:
          return wxString();
      }
    case kLoginColumn:
      // This text was fixed when the task was built, whereas the action words above are translated
      // anew at each call.
      return web->login;
    default:
      return wxString();
  }
}
