#ifndef PV_BROWSE_PVGENERICDIRCTRL_H
#define PV_BROWSE_PVGENERICDIRCTRL_H

#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/menu.h>
#include <wx/string.h>
#include <wx/treectrl.h>

#include <vector>

class pvFrame;

/// The folder tree in the upper left pane of the main window: folders and
/// files filtered by a choice of image files, archive files or all files.
/// The tree's selection is the program's current place. GUI thread only.
class pvGenericDirCtrl : public wxGenericDirCtrl {
 public:
  /// `frame` is the main window, not owned. Nothing is expanded or selected
  /// until the main window or a command locates a path.
  pvGenericDirCtrl(wxWindow* parent, pvFrame* frame);
  ~pvGenericDirCtrl() override;

  /// Selects `path`; for a folder, then its first file. True when a file is
  /// selected at the end; false with the deepest existing item selected.
  bool LocatePath(const wxString& path);

  /// Scrolls the tree so that the selected item is in sight.
  void RevealSelection();

  /// Re-reads one folder from disk: the selected file's folder (or the
  /// selected folder's parent when `parent`), else the selected folder.
  void RefreshDirectory(bool parent);

  /// Lists `folder` again from disk wherever the tree has listed it:
  /// entries that are gone are removed (with what was open below them), new
  /// ones are added in their places, and what stays keeps its own listing,
  /// expansion and selection. A folder the tree has not listed is left to be
  /// read when it is opened. True when the tree had listed it.
  bool RefreshFolder(const wxString& folder);

  /// Shows filter `index` (0 images, 1 archives, 2 all files), rebuilding
  /// the tree and expanding the current path again.
  void SwitchFilter(int index);

  /// The selected folder, or the folder of the selected file; empty when
  /// nothing is selected or the file's parent is the hidden root.
  wxString GetCurrentDirectory();

  /// The path to select once the selected item is gone: its next sibling,
  /// else its previous one, else its parent; empty when there is none.
  wxString GetPathAfterRemoval();

  /// Queues the files around the selected one for background loading,
  /// nearest first; does nothing without a loader or a selected file.
  void PrefetchNeighbours();

  /// Drags the event's item out as a file (copy only); nothing in archive
  /// mode. Returns when the drag ends.
  void StartFileDrag(wxTreeEvent& event);

  /// Creates the popup menu anew (after a language change), deleting the
  /// previous one.
  void BuildContextMenu();

  /// Lays the tree and the filter choice below it out in the client area, as
  /// the toolkit does, except that a control lower than the choice gives the
  /// tree no height instead of a negative one, which GTK refuses.
  void DoResize() override;
  /// The space DoResize leaves between the tree and the filter choice (the
  /// toolkit's).
  static constexpr int kFilterSpacing = 3;

  pvFrame* frame;
  /// The popup menu; owned. Null until the menu is built.
  wxMenu* contextMenu = nullptr;

 protected:
  /// Lists a folder's subfolders and the files of the current filter. The
  /// toolkit matches patterns with case on this system; this matches without.
  void ExpandDir(wxTreeItemId parentId) override;

 private:
  // The subfolders and the files of the current filter in `path`, each
  // sorted in the tree's order.
  void ListFolder(const wxString& path, std::vector<wxString>* dirs, std::vector<wxString>* files);
  // Inserts the entry `name` of `folder` under `parentId` at `position`.
  wxTreeItemId AddEntry(const wxTreeItemId& parentId, size_t position, const wxString& folder,
                        const wxString& name, bool isDir);
  // Brings the children of the listed folder `item` in line with its disk.
  void RelistItem(const wxTreeItemId& item);
  wxString ItemPath(const wxTreeItemId& item) const;
  bool ItemIsDir(const wxTreeItemId& item) const;

  void OnSelChanging(wxTreeEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  void OnBeginDrag(wxTreeEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnFilterChoice(wxCommandEvent& event);
  void OnTreeSize(wxSizeEvent& event);

  // The tree's height at its last size event.
  int treeHeight = 0;

  wxDECLARE_EVENT_TABLE();
};

#endif
