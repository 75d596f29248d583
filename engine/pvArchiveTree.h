#ifndef PV_ENGINE_PVARCHIVETREE_H
#define PV_ENGINE_PVARCHIVETREE_H

// The archive tree's content worked out from a listing, without a window:
// the folders and the picture members in the order the archive lists them.
// Any thread.

#include <wx/string.h>

#include <functional>
#include <vector>

#include "engine/pvArchiveListing.h"
#include "engine/pvArchiveMember.h"

class pvArchiveTree {
 public:
  struct Node {
    int parent = -1;  ///< index of the parent folder; -1 for the top level
    wxString label;   ///< one path component (a file name for a member)
    /// Folders: their components from the top joined by backslashes.
    /// Members: the member's full name with backslashes, as its location
    /// needs it.
    wxString path;
    bool folder = false;
  };

  /// Tells a picture's name from others (the image engine's IsSupportedFile).
  using PictureTest = std::function<bool(const wxString& name)>;

  /// Fills the nodes from `listing` of an archive of kind `kind` whose file
  /// name is `archiveName`. Every entry that is not a folder makes the
  /// folders above it; only those whose names pass `isPicture` become
  /// members. Links, devices and pipes with picture names are members too,
  /// so that selecting one says what it is. Empty path components (from
  /// "a//b") and "." are not folders. The single-file kinds and a plain
  /// file give one member named after the file.
  void Build(const pvArchiveListing& listing, pvArchiveLocation::Kind kind,
             const wxString& archiveName, const PictureTest& isPicture);

  const std::vector<Node>& Nodes() const { return nodes; }
  /// Members (not folders) among the nodes.
  int MemberCount() const { return members; }

 private:
  std::vector<Node> nodes;
  int members = 0;
};

#endif
