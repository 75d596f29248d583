#ifndef PV_FRAME_PVEXPLOREREQUEST_H
#define PV_FRAME_PVEXPLOREREQUEST_H

#include <wx/arrstr.h>
#include <wx/string.h>

/// A request to reveal a path in the folder tree, worked off one per idle
/// cycle so that the picture is on the screen before the tree is filled. As
/// text: "more|verb|path". "explore" splits the path into one "locate"
/// request per folder level; "locate" selects one level, and its "more" is 0
/// for the last level. Pure functions; any thread.
struct pvExploreRequest {
  int more = 0;
  wxString verb;
  wxString path;

  /// The request as queued text.
  wxString Format() const;
  /// Reads queued text; false for text that is no request (no two "|" or a
  /// "more" that is no number). The path may itself contain "|".
  static bool Parse(const wxString& text, pvExploreRequest* request);
};

/// The "locate" requests that reveal `path` level by level, outermost first:
/// "/a/b/c.jpg" gives /a, /a/b and /a/b/c.jpg, the last with "more" 0.
/// Empty parts (the leading "/", doubled or trailing separators) add a
/// separator and no level of their own.
wxArrayString pvExploreLocateRequests(const wxString& path);

#endif
