/*
 * Turns tree requests into queue text and back, and splits a path into one "locate" request for
 * each named level. A growing prefix carries the path from level to level.
 */
#include "frame/pvExploreRequest.h"

#include <wx/filefn.h>
#include <wx/tokenzr.h>

wxString pvExploreRequest::Format() const { return wxString::Format("%d|%s|%s", more, verb, path); }

bool pvExploreRequest::Parse(const wxString& text, pvExploreRequest* request) {
  // Only the first two bars separate fields, so "0|locate|/a|b" keeps "/a|b" as its path.
  // `request` is written only after every check has passed.
  const int first = text.Find('|');
  if (first == wxNOT_FOUND) return false;
  const wxString rest = text.Mid(size_t(first) + 1);
  const int second = rest.Find('|');
  if (second == wxNOT_FOUND) return false;
  long more = 0;
  if (!text.Left(size_t(first)).ToLong(&more)) return false;
  request->more = int(more);
  request->verb = rest.Left(size_t(second));
  request->path = rest.Mid(size_t(second) + 1);
  return true;
}

wxArrayString pvExploreLocateRequests(const wxString& path) {
  const wxArrayString parts = wxStringTokenize(path, wxFILE_SEP_PATH, wxTOKEN_RET_EMPTY_ALL);
  // The last level is the last part that names something: a trailing
  // separator must not leave every request waiting for a level after it.
  int lastNamed = -1;
  for (size_t i = 0; i < parts.size(); ++i)
    if (!parts[i].empty()) lastNamed = int(i);

  wxArrayString requests;
  wxString prefix;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) {
      prefix += wxFILE_SEP_PATH;
      continue;
    }
    // A separator is added only where the prefix lacks one: "/a//b" grows as "/", "/a", "/a/",
    // "/a/b" and yields two requests.
    if (!prefix.empty() && !prefix.EndsWith(wxString(wxFILE_SEP_PATH))) prefix += wxFILE_SEP_PATH;
    prefix += parts[i];
    pvExploreRequest request;
    request.more = int(i) == lastNamed ? 0 : 1;
    request.verb = "locate";
    request.path = prefix;
    requests.push_back(request.Format());
  }
  return requests;
}
