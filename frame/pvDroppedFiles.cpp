/*
 * Flattens a drop into a list of files, passing non-folders through and expanding folders with
 * ListImageFiles.
 */
#include "frame/pvDroppedFiles.h"

#include <wx/filename.h>

#include "engine/pvImageEngine.h"

wxArrayString pvExpandDroppedFiles(const wxArrayString& entries) {
  wxArrayString out;
  for (const wxString& entry : entries) {
    if (!wxFileName::DirExists(entry)) {
      out.push_back(entry);
      continue;
    }
    wxArrayString pictures;
    ListImageFiles(entry, pictures);
    // Sorted per folder before appending, so the order of the dropped entries holds.
    pictures.Sort();
    for (const wxString& picture : pictures)
      if (IsSupportedFile(picture)) out.push_back(picture);
  }
  return out;
}
