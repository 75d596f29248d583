/*
 * Builds a modal warning with three buttons, whose ids become the result of ShowModal and tell the
 * caller whether to wait for the tasks, stop them or stay open.
 */
#include "tasks/pvQuitTasksDialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/translation.h>

pvQuitTasksDialog::pvQuitTasksDialog(wxWindow* parent, const wxString& manager)
    : wxDialog(parent, wxID_ANY, manager) {
  // TRANSLATORS: %s is the manager's title, such as "Rescale Manager"
  message = wxString::Format(_("Tasks of the %s have not finished."), manager) + "\n" +
            _("Quitting now leaves their remaining pictures undone.");
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticBitmap(this, wxID_ANY,
                              wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX)),
           0, wxALL, 10);
  row->Add(new wxStaticText(this, wxID_ANY, message), 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
  top->Add(row, 1, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* wait = new wxButton(this, kIdWait, _("&Wait, Then Quit"));
  buttons->Add(wait, 0, wxALL, 5);
  buttons->Add(new wxButton(this, kIdStop, _("&Stop Them and Quit")), 0, wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxALL, 5);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
  SetSizerAndFit(top);
  // Enter chooses waiting, the answer that loses no work, while Esc counts as Cancel and keeps the
  // program open.
  wait->SetDefault();
  wait->SetFocus();
  SetEscapeId(wxID_CANCEL);
  // wxDialog ends by itself only for its standard buttons, so these two ids need handlers that
  // call EndModal. Each handler holds its own copy of the id.
  for (int id : {int(kIdWait), int(kIdStop)})
    Bind(
        wxEVT_BUTTON, [this, id](wxCommandEvent&) { EndModal(id); }, id);
  CentreOnParent();
}
