#ifndef PV_TASKS_PVGRIDCELLPROGRESSRENDER_H
#define PV_TASKS_PVGRIDCELLPROGRESSRENDER_H

#include <wx/grid.h>

/// Draws a task's "processed / failures / total" cell as a bar: blue, as
/// long as the share processed, or all red when the row's status (in
/// `statusColumn`) is "Failed" or "Incomplete". The numbers are not drawn.
class pvGridCellProgressRender : public wxGridCellStringRenderer {
 public:
  explicit pvGridCellProgressRender(int statusColumn) : statusColumn(statusColumn) {}
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override;
  wxGridCellRenderer* Clone() const override { return new pvGridCellProgressRender(statusColumn); }

  /// The bar a cell shows: its width within `cellWidth`, and whether it is
  /// the red one.
  static int BarWidth(const wxString& progress, const wxString& status, int cellWidth,
                      bool* failed);

 private:
  int statusColumn;
};

#endif
