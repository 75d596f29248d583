#ifndef PV_PRINT_PVMETASHEETDIALOG_H
#define PV_PRINT_PVMETASHEETDIALOG_H

#include <wx/arrstr.h>
#include <wx/propdlg.h>

#include <vector>

class wxGrid;

/// Shows a picture's metadata, one page per metadata model, each a
/// read-only table of tag, value and description. It only displays.
class pvMetaSheetDialog : public wxPropertySheetDialog {
 public:
  /// `pages` holds pairs (see pvCollectMetadataPages): a page name and its
  /// text, one "key\tvalue\tdescription" line per tag. Titled "Exif-" and
  /// `path`. `mainWindow` is kept, not owned.
  pvMetaSheetDialog(wxWindow* parent, wxWindow* mainWindow, const wxString& path,
                    const wxArrayString& pages);

  /// The table of page `index`, in page order.
  wxGrid* GetGrid(size_t index) const { return index < grids.size() ? grids[index] : nullptr; }

 private:
  wxWindow* mainWindow;
  std::vector<wxGrid*> grids;
};

#endif
