/*
 * Builds the whole sheet in the constructor: each name and text pair becomes a book page whose
 * text is parsed into the rows of a grid. The grids belong to their panels; the vector only
 * remembers them in page order.
 */
#include "print/pvMetaSheetDialog.h"

#include <wx/bookctrl.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "print/pvMetadataPages.h"

pvMetaSheetDialog::pvMetaSheetDialog(wxWindow* parent, wxWindow* mainWindow, const wxString& path,
                                     const wxArrayString& pages)
    : mainWindow(mainWindow) {
  // The base class was default-constructed, so the book and buttons can be made only after this
  // call.
  Create(parent, wxID_ANY, "Exif-" + path, wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE);
  CreateButtons(wxOK);
  wxBookCtrlBase* book = GetBookCtrl();
  // Testing `page + 1` leaves out an unpaired last string and copes with an empty array: five
  // strings give two pages.
  for (size_t page = 0; page + 1 < pages.size(); page += 2) {
    wxPanel* panel = new wxPanel(book);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer);
    const auto rows = pvParseMetadataPage(pages[page + 1]);
    wxGrid* grid = new wxGrid(panel, wxID_ANY);
    grid->CreateGrid(int(rows.size()), 3, wxGrid::wxGridSelectCells);
    grid->SetColLabelValue(0, _("Tag"));
    grid->SetColLabelValue(1, _("Value"));
    grid->SetColLabelValue(2, _("Description"));
    for (size_t row = 0; row < rows.size(); ++row)
      for (int column = 0; column < 3; ++column)
        grid->SetCellValue(int(row), column, rows[row][size_t(column)]);
    grid->EnableEditing(false);
    grid->HideRowLabels();
    grid->AutoSize();
    sizer->Add(grid, 1, wxEXPAND | wxALL, 5);
    sizer->Fit(panel);
    book->AddPage(panel, pages[page], false);
    grids.push_back(grid);
  }
  LayoutDialog(wxBOTH);
  // Comes after the layout, whose fitted size it replaces.
  SetSize(600, 400);
}
