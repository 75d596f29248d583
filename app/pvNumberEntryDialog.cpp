/*
 * Builds a modal number prompt around a spin control and wraps it in a function that shows it once
 * and returns the number. The limits are kept beside the control as well, so that GetValue can
 * check the number itself.
 */
#include "app/pvNumberEntryDialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

pvNumberEntryDialog::pvNumberEntryDialog(wxWindow* parent, const wxString& message,
                                         const wxString& prompt, const wxString& caption,
                                         long value, long minimum, long maximum)
    : message(message), minimum(minimum), maximum(maximum) {
  // Created in a second step because GetParentForModalDialog is a member call and needs the base
  // class constructed first.
  Create(GetParentForModalDialog(parent, 0), wxID_ANY, caption);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(CreateTextSizer(message), 0, wxALL, 10);

  auto* input = new wxBoxSizer(wxHORIZONTAL);
  if (!prompt.empty())
    input->Add(new wxStaticText(this, wxID_ANY, prompt), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
  // The control works with int, so the number and both limits must fit one.
  spin = new wxSpinCtrl(this, wxID_ANY, wxString::Format("%ld", value), wxDefaultPosition,
                        wxSize(140, wxDefaultCoord), wxSP_ARROW_KEYS, static_cast<int>(minimum),
                        static_cast<int>(maximum), static_cast<int>(value));
  input->Add(spin, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
  top->Add(input, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

  // No button row is added when the toolkit returns no sizer for it.
  if (wxSizer* buttons = CreateSeparatedButtonSizer(wxOK | wxCANCEL))
    top->Add(buttons, wxSizerFlags().Expand().DoubleBorder());

  SetSizerAndFit(top);
  Centre(wxBOTH);
  // Selects the whole text, so that typing replaces the initial number.
  spin->SetSelection(-1, -1);
  spin->SetFocus();
}

long pvNumberEntryDialog::GetValue() const {
  const long value = spin->GetValue();
  return value < minimum || value > maximum ? -1 : value;
}

void pvNumberEntryDialog::SetValue(long value) { spin->SetValue(static_cast<int>(value)); }

long pvGetNumberFromUser(const wxString& message, const wxString& prompt, const wxString& caption,
                         long value, long minimum, long maximum, wxWindow* parent) {
  pvNumberEntryDialog dialog(parent, message, prompt, caption, value, minimum, maximum);
  // The control is read while the dialog still exists, and only after OK; a cancelled number is
  // dropped.
  return dialog.ShowModal() == wxID_OK ? dialog.GetValue() : -1;
}
