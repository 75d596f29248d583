/*
 * Lays out the dialog and leaves the check marks entirely to the list box: the row buttons,
 * SetChecked and the two queries work on that control directly, so there is no second copy to keep
 * in step. The row buttons are bound to handlers here, while OK and Cancel keep the base dialog's
 * behaviour. A caller sets its initial checks after construction and reads the result while the
 * dialog still exists.
 */
#include "app/pvCheckListDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "app/pvApp.h"
#include "frame/pvFrame.h"

pvCheckListDialog::pvCheckListDialog(wxWindow* parent, const wxString& message,
                                     const wxString& caption, const wxArrayString& items)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog") {
  auto* top = new wxBoxSizer(wxVERTICAL);

  messageText = new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE_HORIZONTAL, "staticText");
  // A small margin keeps the message off the dialog's edges.
  top->Add(messageText, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxLEFT | wxRIGHT, 5);

  // The list and the row of buttons are children of the static box, not of the dialog, as the
  // toolkit wants for controls inside a wxStaticBoxSizer.
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
  wxStaticBox* frame = box->GetStaticBox();
  listBox = new wxCheckListBox(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, items, 0,
                               wxDefaultValidator, "listBox");
  box->Add(listBox, 1, wxEXPAND);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxButton(frame, ID_ALL, _("&All")), 0, wxEXPAND);
  row->Add(new wxButton(frame, ID_NONE, _("&None")), 0, wxEXPAND | wxLEFT, 5);
  row->Add(new wxButton(frame, ID_INVERSE, _("&Inverse")), 0, wxEXPAND | wxLEFT, 5);
  box->Add(row, 0, wxTOP, 5);
  top->Add(box, 1, wxEXPAND | wxALL, 5);

  if (wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL))
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);

  SetSizer(top);
  if (pvFrame* mainWindow = wxGetApp().GetFrame()) SetIcons(mainWindow->GetIcons());
  // Fits the dialog to its content and makes that the minimum size, so it has to come after the
  // last control is added.
  top->SetSizeHints(this);

  // Button events travel up from the static box to the dialog, so binding by id here catches them.
  Bind(wxEVT_BUTTON, &pvCheckListDialog::OnAll, this, ID_ALL);
  Bind(wxEVT_BUTTON, &pvCheckListDialog::OnNone, this, ID_NONE);
  Bind(wxEVT_BUTTON, &pvCheckListDialog::OnInverse, this, ID_INVERSE);
}

// Only adds checks: an item that is already checked stays so when `indices` leaves it out.
void pvCheckListDialog::SetChecked(const wxArrayInt& indices) {
  for (int index : indices)
    if (index >= 0 && static_cast<unsigned>(index) < listBox->GetCount()) listBox->Check(index);
}

wxArrayInt pvCheckListDialog::GetChecked() const {
  wxArrayInt checked;
  for (unsigned i = 0; i < listBox->GetCount(); ++i)
    if (listBox->IsChecked(i)) checked.Add(static_cast<int>(i));
  return checked;
}

bool pvCheckListDialog::IsChecked(int index) const {
  return index >= 0 && static_cast<unsigned>(index) < listBox->GetCount() &&
         listBox->IsChecked(index);
}

void pvCheckListDialog::OnAll(wxCommandEvent&) {
  for (unsigned i = 0; i < listBox->GetCount(); ++i) listBox->Check(i, true);
}

void pvCheckListDialog::OnNone(wxCommandEvent&) {
  for (unsigned i = 0; i < listBox->GetCount(); ++i) listBox->Check(i, false);
}

void pvCheckListDialog::OnInverse(wxCommandEvent&) {
  for (unsigned i = 0; i < listBox->GetCount(); ++i) listBox->Check(i, !listBox->IsChecked(i));
}
