#ifndef PV_BROWSE_PVVIRTUALDIRCTRL_H
#define PV_BROWSE_PVVIRTUALDIRCTRL_H

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/treectrl.h>

#include "engine/pvArchiveMember.h"

class pvFrame;

/// The archive tree in the lower left pane: the pictures inside the archive
/// selected in the file-system tree, as a folder hierarchy. Shown only in
/// archive mode. The archive is listed in a decoder process, so a hostile
/// one costs a message, never the program. Items carry the toolkit's
/// directory item data (path inside the archive, label, folder flag), so the
/// navigation commands and the slide show walk this tree as they walk the
/// folder tree. GUI thread only.
class pvVirtualDirCtrl : public wxTreeCtrl {
 public:
  /// `frame` is the main window, not owned.
  pvVirtualDirCtrl(wxWindow* parent, pvFrame* frame);

  /// Empties the tree; then, unless `path` is empty, lists the archive (or
  /// the single compressed or plain picture) at `path` and, for an archive,
  /// selects its first picture, which shows it. A listing that fails or stops part way says
  /// why in the status bar and keeps what was listed.
  void OpenArchive(const wxString& path);

  /// The location of `item` (the selection when not given) inside the open
  /// archive (`absolute`) or its label; empty without an item, and for a
  /// folder when `filesOnly`.
  wxString GetItemLocation(bool absolute, bool filesOnly,
                           const wxTreeItemId& item = wxTreeItemId()) const;

  /// Expands the selected item; for a folder, the labels of its members in
  /// tree order (the caller owns the array); null for a member or without a
  /// selection.
  wxArrayString* ListMemberNames();

  /// Selects the member labelled `label` (exactly) in the selected folder,
  /// or beside the selected member. False when there is none.
  bool SelectMember(const wxString& label);

  /// Queues the members around the selected one for background loading,
  /// nearest first, as the folder tree does for files.
  void PrefetchNeighbours();

  pvFrame* frame;
  /// The open archive as a file URL; empty until an archive is opened.
  wxString archiveUrl;
  /// True while the tree is being emptied.
  bool emptying = false;

 private:
  // The first picture in tree order, or an invalid id.
  wxTreeItemId FirstMember() const;
  void SetStatus(const wxString& text);
  void OnSelChanged(wxTreeEvent& event);

  pvArchiveLocation::Kind kind = pvArchiveLocation::Plain;

  wxDECLARE_EVENT_TABLE();
};

#endif
