/*
 * Fits the generic manager window to rescaling: three extra columns between the base ones, an
 * editor that makes the tasks and a worker that runs them. NewTask gets a filled task from the
 * editor, CreateTaskThread makes a thread for such a task, and GetColumnText reads the task back
 * for the grid. The casts are unchecked, so a pvRescaleTask is the only kind of task this manager
 * may hold.
 */
#include "tasks/pvRescaleMgrDialog.h"

#include <wx/translation.h>

#include "frame/pvMenuLabel.h"
#include "tasks/pvRescaleRules.h"
#include "tasks/pvRescaleTask.h"
#include "tasks/pvRescaleTaskDialog.h"
#include "tasks/pvRescaleThread.h"
#include "tasks/pvTaskHost.h"

namespace {

// Positions in the grid; ExtraLabels and the constructor's list of extra columns follow this same
// order.
enum { kSizeColumn = 2, kFormatColumn = 3, kFilterColumn = 4 };

wxArrayString ExtraLabels() {
  wxArrayString labels;
  labels.push_back(_("Size"));
  labels.push_back(_("Format"));
  labels.push_back(_("Filter"));
  return labels;
}

}  // namespace

pvRescaleMgrDialog::pvRescaleMgrDialog(wxWindow* parent, wxWindowID id, pvTaskHost* host,
                                       int maxConcurrent)
    : pvManagerDialog(parent, id, StripMenuLabel(_("&Rescale Manager")), host) {
  wxArrayInt base;
  // The base columns leave positions 2 to 4 free for the extra ones.
  for (int column : {0, 1, 5, 6}) base.push_back(column);
  wxArrayInt extra;
  for (int column : {kSizeColumn, kFormatColumn, kFilterColumn}) extra.push_back(column);
  // A limit of zero or less becomes 2.
  InitGrid(maxConcurrent > 0 ? maxConcurrent : 2, base, extra, ExtraLabels());
  // Must be put together exactly as in RebuildTexts, or its first call would rebuild without a
  // change of language.
  builtFor = StripMenuLabel(_("&Rescale Manager")) + "|" + _("&New Task");
}

void pvRescaleMgrDialog::RebuildTexts() {
  // The main window asks after every change of its menus; only a change of
  // language is worth rebuilding for.
  const wxString language = StripMenuLabel(_("&Rescale Manager")) + "|" + _("&New Task");
  if (language == builtFor) return;
  builtFor = language;
  title = StripMenuLabel(_("&Rescale Manager"));
  const wxArrayString labels = ExtraLabels();
  wxGrid* grid = GetGrid();
  if (grid) {
    grid->SetColLabelValue(kSizeColumn, labels[0]);
    grid->SetColLabelValue(kFormatColumn, labels[1]);
    grid->SetColLabelValue(kFilterColumn, labels[2]);
  }
  SetColumnLabels();
  BuildButtons();
  ApplyTitleAndSize();
}

// Returns null when the editor is cancelled. The task is built while the editor still exists,
// since BuildTask reads its controls.
pvManagedTask* pvRescaleMgrDialog::NewTask() {
  const wxString source = host ? host->GetTaskSourceFolder() : wxString();
  pvRescaleTaskDialog editor(this, wxID_ANY, StripMenuLabel(_("&New Task")), source, wxString(),
                             host ? host->GetTaskScaleFilter() : 2,
                             host ? host->GetTaskIcon() : wxIcon());
  if (editor.ShowModal() != wxID_OK) return nullptr;
  return editor.BuildTask();
}

pvTaskThread* pvRescaleMgrDialog::CreateTaskThread(pvManagedTask* task) {
  return new pvRescaleThread(*static_cast<pvRescaleTask*>(task), this);
}

wxString pvRescaleMgrDialog::GetColumnText(const pvManagedTask* task, int column) const {
  const auto* rescale = static_cast<const pvRescaleTask*>(task);
  switch (column) {
    case kSizeColumn:
      if (rescale->keepProportions)
        // TRANSLATORS: the size column of a task whose copies fit within a size
        return wxString::Format(_("within %s"),
                                pvFormatRescaleSize(rescale->width, rescale->height));
      return pvFormatRescaleSize(rescale->width, rescale->height);
    case kFormatColumn:
      return rescale->format.Upper();
    case kFilterColumn:
      // The label table has six entries; a filter outside it, such as -1, shows an empty cell.
      if (rescale->filter >= 0 && rescale->filter < 6)
        return StripMenuLabel(wxGetTranslation(kPvRescaleFilterLabels[rescale->filter]));
      return wxString();
    default:
      return wxString();
  }
}

wxString pvRescaleMgrDialog::GetErrorText(int errorType) const {
  if (errorType == pvRescaleTask::kNotRescaled) return _("Some files cannot be rescaled.");
  return pvManagerDialog::GetErrorText(errorType);
}
