/*
 * Rebuilds the counts from the text of a progress cell and paints them as a gradient bar over the
 * cell's background, or fills the whole cell in red when the status cell holds a failure word.
 */
#include "tasks/pvGridCellProgressRender.h"

#include <wx/dc.h>
#include <wx/translation.h>

#include <algorithm>

#include "tasks/pvManagedTask.h"

// The words compared are translated ones, because the status cell holds translated text.
int pvGridCellProgressRender::BarWidth(const wxString& progress, const wxString& status,
                                       int cellWidth, bool* failed) {
  *failed = status == _("Failed") || status == _("Incomplete");
  if (*failed) return cellWidth;
  int processed = 0, failures = 0, total = 0;
  if (!pvParseProgressText(progress, &processed, &failures, &total) || total <= 0 || processed <= 0)
    return 0;
  // With "30 / 2 / 120" in a cell 200 wide, the bar is 200 * 30 / 120 = 50. The long long keeps
  // the product from overflowing, and the min keeps the bar inside the cell.
  return int(static_cast<long long>(cellWidth) * std::min(processed, total) / total);
}

void pvGridCellProgressRender::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc,
                                    const wxRect& rect, int row, int col, bool isSelected) {
  // The background as any cell's, without the text.
  wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
  bool failed = false;
  const int width = BarWidth(grid.GetCellValue(row, col), grid.GetCellValue(row, statusColumn),
                             rect.GetWidth(), &failed);
  if (width <= 0) return;
  wxRect bar = rect;
  bar.SetWidth(width);
  if (failed)
    dc.GradientFillLinear(bar, wxColour(150, 0, 0), wxColour(250, 50, 50), wxRIGHT);
  else
    dc.GradientFillLinear(bar, wxColour(0, 125, 150), wxColour(0, 200, 250), wxRIGHT);
}
