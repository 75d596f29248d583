#include "app/pvEntryEditorDialog.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "app/pvApp.h"
#include "frame/pvFrame.h"

namespace {

// Wide enough for a program path and a few placeholders without scrolling.
constexpr int kFieldMinWidth = 320;
// Keeps the list usable when it starts empty and shows a handful of tools
// before it scrolls.
constexpr int kListMinWidth = 160;
constexpr int kListMinHeight = 150;

// A catalogue look-up that leaves an empty key empty (gettext would answer
// it with the catalogue's header).
wxString Translated(const wxString& key) { return key.empty() ? key : wxGetTranslation(key); }

}  // namespace

pvEntryEditorDialog::pvEntryEditorDialog(wxWindow* parent, const wxString& caption,
                                         const wxString& label1, const wxString& label2,
                                         const wxString& label3, const wxArrayString& column1,
                                         const wxArrayString& column2, const wxArrayString& column3)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      entries(column1, column2, column3) {
  auto* top = new wxBoxSizer(wxHORIZONTAL);

  auto* left = new wxBoxSizer(wxVERTICAL);
  listBox =
      new wxListBox(this, ID_LIST, wxDefaultPosition, wxDefaultSize, entries.GetColumn1(),
                    wxLB_SINGLE | wxLB_HSCROLL | wxLB_NEEDED_SB, wxDefaultValidator, "listBox");
  listBox->SetMinSize(wxSize(kListMinWidth, kListMinHeight));
  left->Add(listBox, 1, wxEXPAND);
  left->Add(new wxButton(this, wxID_DELETE), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 5);
  top->Add(left, 0, wxEXPAND | wxALL, 5);

  top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL,
                            "staticLine"),
           0, wxEXPAND);

  auto* right = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(3, 2, 5, 5);
  grid->AddGrowableCol(1, 1);
  // Created in reading order, which is also the keyboard's tab order.
  grid->Add(new wxStaticText(this, wxID_ANY, Translated(label1)), 0, wxALIGN_CENTER_VERTICAL);
  field1 = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "text");
  field1->SetMinSize(wxSize(kFieldMinWidth, -1));
  grid->Add(field1, 0, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, Translated(label2)), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(CreatePathField(this), 0, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, Translated(label3)), 0, wxALIGN_CENTER_VERTICAL);
  field3 = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "text");
  grid->Add(field3, 0, wxEXPAND);
  right->Add(grid, 0, wxEXPAND);
  // The buttons sit at the bottom, level with Delete under the list.
  right->AddStretchSpacer(1);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_ADD), 0);
  // GTK's stock item for this id says "Find and Replace", which is not what
  // the button does; a label that differs from the stock one keeps GTK's away.
  buttons->Add(new wxButton(this, wxID_REPLACE, _("&Replace")), 0, wxLEFT, 5);
  buttons->Add(new wxButton(this, wxID_OK), 0, wxLEFT, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxLEFT, 5);
  right->Add(buttons, 0, wxEXPAND | wxTOP, 5);
  top->Add(right, 1, wxEXPAND | wxALL, 5);

  SetSizer(top);
  if (pvFrame* mainWindow = wxGetApp().GetFrame()) SetIcons(mainWindow->GetIcons());
  top->SetSizeHints(this);

  Bind(wxEVT_LISTBOX, &pvEntryEditorDialog::OnSelect, this, ID_LIST);
  Bind(wxEVT_BUTTON, &pvEntryEditorDialog::OnDelete, this, wxID_DELETE);
  Bind(wxEVT_BUTTON, &pvEntryEditorDialog::OnAdd, this, wxID_ADD);
  Bind(wxEVT_BUTTON, &pvEntryEditorDialog::OnReplace, this, wxID_REPLACE);
  Bind(wxEVT_BUTTON, &pvEntryEditorDialog::OnBrowse, this, ID_BROWSE);
}

// The path field has the shape of the main window's path panel: a text with
// a browse button that picks a file.
wxWindow* pvEntryEditorDialog::CreatePathField(wxWindow* parent) {
  auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  field2 = new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "text");
  row->Add(field2, 1, wxEXPAND);
  auto* browse = new wxBitmapButton(
      panel, ID_BROWSE, wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_OTHER), wxDefaultPosition,
      wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
  browse->SetToolTip(_("Browse"));
  row->Add(browse, 0, wxEXPAND | wxLEFT, 5);
  panel->SetSizerAndFit(row);
  return panel;
}

void pvEntryEditorDialog::OnSelect(wxCommandEvent&) {
  const int index = listBox->GetSelection();
  if (!entries.IsValidIndex(index)) return;
  field1->SetValue(entries.GetColumn1()[index]);
  field2->SetValue(entries.GetColumn2()[index]);
  field3->SetValue(entries.GetColumn3()[index]);
}

void pvEntryEditorDialog::OnDelete(wxCommandEvent&) {
  const int index = listBox->GetSelection();
  if (entries.Delete(index)) listBox->Delete(index);
}

void pvEntryEditorDialog::OnAdd(wxCommandEvent&) {
  if (entries.Add(field1->GetValue(), field2->GetValue(), field3->GetValue()))
    listBox->Append(field1->GetValue());
}

void pvEntryEditorDialog::OnReplace(wxCommandEvent&) {
  const int index = listBox->GetSelection();
  if (entries.Replace(index, field1->GetValue(), field2->GetValue(), field3->GetValue()))
    listBox->SetString(index, field1->GetValue());
}

void pvEntryEditorDialog::OnBrowse(wxCommandEvent&) {
  // Start where the current path points: its folder, with the file chosen.
  // Every file is offered ("*" here, not "*.*"): programs on this system
  // seldom have an extension.
  const wxFileName current(field2->GetValue());
  wxString folder = field2->GetValue();
  wxString name;
  if (!current.GetFullPath().empty() && !wxFileName::DirExists(current.GetFullPath())) {
    folder = current.GetPath();
    name = current.GetFullName();
  }
  const wxString chosen = wxFileSelector(wxString(), folder, name, wxString(),
                                         wxFileSelectorDefaultWildcardStr, 0, this);
  if (!chosen.empty()) field2->SetValue(chosen);
}
