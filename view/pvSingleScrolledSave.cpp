// Saving the picture the view shows, with every edit made in memory, to a
// file: see view/pvSaveBitmap.h for how the file is written.

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/pvApp.h"
#include "engine/pvFileStamp.h"
#include "engine/pvImageEngine.h"
#include "engine/pvLoadThread.h"
#include "frame/pvMenuLabel.h"
#include "view/pvSaveBitmap.h"
#include "view/pvSingleScrolled.h"

namespace {

// The two-part confirmation; true for OK.
bool Confirm(const wxString& first) {
  const wxString caption = StripMenuLabel(_("&Save\tCtrl+S"));
  return wxMessageBox(first + _("Do you want to continue?"), caption,
                      wxOK | wxCANCEL | wxICON_EXCLAMATION) == wxOK;
}

}  // namespace

bool pvSingleScrolled::SavePicture(const wxString& path, bool confirm) {
  if (path.empty()) return false;
  const wxString quality =
      _("This function is NOT complete!\nFile quality and information may be STRIPPED!!\n");
  const wxString cancelled = _("Operation has been canceled.");
  if (!bitmap) {
    if (confirm && !Confirm(quality)) SetStatus(0, cancelled);
    return false;
  }
  const int format = GetImageFormat(path, false);
  if (confirm) {
    if (!location.empty() && wxFileName(path).SameAs(wxFileName(location)) &&
        !Confirm(_("The original file will be overwritten!!\n"))) {
      SetStatus(0, cancelled);
      return false;
    }
    const wxString reduced =
        pvSaveReducesColours(bitmap, format)
            ? _("This format holds at most 256 colours: the picture will be reduced to them.\n")
            : wxString();
    if (!Confirm(reduced + quality)) {
      SetStatus(0, cancelled);
      return false;
    }
  }
  if (format < 0) return false;

  pvApp& app = wxGetApp();
  // A reduced decode is never written in place of the real picture.
  app.ReloadOriginal(wxString());
  if (!bitmap) return false;
  int error = 0;
  FreeImage_FlipVertical(bitmap);
  const pvSaveResult result =
      pvSaveBitmapFile(bitmap, format, path, inArchive ? wxString() : location, &error);
  FreeImage_FlipVertical(bitmap);
  if (result != pvSaveResult::done) {
    SetStatus(0, pvSaveResultText(result, path, error));
    wxBell();
    return false;
  }
  SetStatus(0, _("File has been saved: ") + path);
  if (app.loadThread) app.loadThread->Replace(location, bitmap, false, 0);
  // Saved over the shown file, what is shown is the file as it is now.
  pvFileStamp stamp;
  if (!inArchive && wxFileName(path).SameAs(wxFileName(location)) &&
      pvReadFileStamp(location, stamp))
    pvRememberDecodedStamp(location, stamp);
  return true;
}
