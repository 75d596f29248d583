// The desktop outside the program: external tools, the file manager and
// the editor the desktop knows, the wallpaper and the background colour.

#include <glib.h>

#include <algorithm>

#include <wx/choicdlg.h>
#include <wx/colordlg.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include "app/pvApp.h"
#include "app/pvEntryEditorDialog.h"
#include "browse/pvGenericDirCtrl.h"
#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"
#include "frame/pvCommandIds.h"
#include "frame/pvDesktopBackground.h"
#include "frame/pvDesktopLauncher.h"
#include "frame/pvFrame.h"
#include "frame/pvMenuLabel.h"
#include "frame/pvMenuTable.h"
#include "frame/pvToolCommand.h"
#include "frame/pvWallpaperLayoutDialog.h"
#include "view/pvSaveBitmap.h"
#include "view/pvSingleScrolled.h"

namespace {

// The desktop entry the program is installed under: "edit" never hands a
// picture back to this program.
const char kOwnDesktopId[] = "pictova.desktop";

// Looks the menu up by its translated title, so the bar must carry the same translation of
// pvToolsMenuTitle. Without a bar or a match it returns null and leaves *index untouched.
wxMenu* ToolsMenu(wxMenuBar* bar, int* index) {
  if (!bar) return nullptr;
  const int at = bar->FindMenu(wxGetTranslation(pvToolsMenuTitle));
  if (at == wxNOT_FOUND) return nullptr;
  if (index) *index = at;
  return bar->GetMenu(size_t(at));
}

}  // namespace

// ---------------------------------------------------------------------------
// External tools

void pvFrame::BuildToolsMenu() {
  const pvSettings& settings = wxGetApp().settings;
  int index = 0;
  if (wxMenu* menu = ToolsMenu(GetMenuBar(), &index)) {
    for (size_t n = 0; n < settings.toolNames.size(); ++n) {
      wxString label = _("Open with %TOOL%");
      label.Replace("%TOOL%", settings.toolNames[n]);
      // The position is capped at the current item count, so a short menu gets its tools at the
      // end. If the first position were 5 and the menu had 2 items, tool 0 would go to 2 and tool
      // 1 to 3, because the count is taken anew on each pass and the order holds.
      const size_t at = std::min<size_t>(pvToolsMenuFirstPosition + n, menu->GetMenuItemCount());
      menu->Insert(at, pvID_TOOL_FIRST + int(n), label, wxString());
    }
    GetMenuBar()->Replace(size_t(index), menu, wxGetTranslation(pvToolsMenuTitle));
  }
  // Unbind finds a handler by the exact id range it was bound with. toolIdsLast therefore keeps
  // the end of the previous range; without it each rebuild would leave one more binding behind.
  if (toolIdsBound) Unbind(wxEVT_MENU, &pvFrame::OpenWithTool, this, pvID_TOOL_FIRST, toolIdsLast);
  toolIdsLast = pvID_TOOL_FIRST + int(settings.toolNames.size());
  Bind(wxEVT_MENU, &pvFrame::OpenWithTool, this, pvID_TOOL_FIRST, toolIdsLast);
  toolIdsBound = true;
  if (pictureView) pictureView->InsertToolItems(settings.toolNames);
}

// Has to run while the settings still hold the names the menu was built from, because their count
// decides which ids are looked for and destroyed.
void pvFrame::RemoveToolsMenu() {
  const pvSettings& settings = wxGetApp().settings;
  int index = 0;
  if (wxMenu* menu = ToolsMenu(GetMenuBar(), &index)) {
    for (size_t n = 0; n < settings.toolNames.size(); ++n)
      if (menu->FindItem(pvID_TOOL_FIRST + int(n))) menu->Destroy(pvID_TOOL_FIRST + int(n));
    GetMenuBar()->Replace(size_t(index), menu, wxGetTranslation(pvToolsMenuTitle));
  }
  if (pictureView) pictureView->RemoveToolItems();
}

void pvFrame::OpenWithTool(wxCommandEvent& event) {
  // Turns the menu id back into the tool's place in the list, so the third tool travels as the
  // text "2". RunTool parses this form.
  Action(pvID_OPEN_WITH_TOOL, wxString::Format("%d", event.GetId() - pvID_TOOL_FIRST));
}

bool pvFrame::RunTool(const wxString& number) {
  const pvSettings& settings = wxGetApp().settings;
  long n = -1;
  // Text that is no number, a negative number and one past the list are all turned away. With
  // three tools "0", "1" and "2" pass.
  if (!number.ToLong(&n) || n < 0 || size_t(n) >= settings.toolNames.size()) return false;
  if (archiveShown) {
    // A member has no file a program could open; a copy would be a file the
    // user never asked for, left behind by a tool that may run for hours.
    SetStatusText(_("External tools open files: the picture shown lies inside an archive."), 0);
    wxBell();
    return false;
  }
  pvToolContext context;
  if (dirCtrl) {
    context.path = dirCtrl->GetPath();
    context.folder = dirCtrl->GetCurrentDirectory();
  }
  if (FIBITMAP* bitmap = pictureView ? pictureView->GetBitmap() : nullptr) {
    context.latitude = GetGpsLatitude(bitmap);
    context.longitude = GetGpsLongitude(bitmap);
  }
  // The three lists run in parallel, but the names alone decide how many tools there are. A
  // shorter list of programs or arguments yields an empty string here instead of a read past its
  // end.
  const wxString exec = size_t(n) < settings.toolExecs.size() ? settings.toolExecs[n] : wxString();
  const wxString args = size_t(n) < settings.toolArgs.size() ? settings.toolArgs[n] : wxString();
  const pvToolCommand tool(exec, args, context);
  wxString error;
  if (!tool.Launch(kOwnDesktopId, error)) {
    SetStatusText(error, 0);
    wxBell();
    return false;
  }
  return true;
}

// The order matters: the old entries go while the old names are still in the settings, then the
// lists are replaced, then the menu is built from the new ones. Cancelling the dialog leaves menu
// and settings as they were. The result is that of the command which writes the configuration.
bool pvFrame::EditTools() {
  pvApp& app = wxGetApp();
  pvSettings& settings = app.settings;
  pvEntryEditorDialog dialog(this, StripMenuLabel(_("&External Tools")), "Name", "Exec", "Args",
                             settings.toolNames, settings.toolExecs, settings.toolArgs);
  if (dialog.ShowModal() != wxID_OK) return false;
  RemoveToolsMenu();
  settings.toolNames = dialog.GetColumn1();
  settings.toolExecs = dialog.GetColumn2();
  settings.toolArgs = dialog.GetColumn3();
  BuildToolsMenu();
  return Action(pvID_GENERATE_CONFIG);
}

bool pvFrame::Explore() {
  const wxString path = dirCtrl ? dirCtrl->GetPath() : wxString();
  if (path.empty()) return false;
  wxString error;
  if (pvDesktopLauncher::ShowInFileManager(path, error)) return true;
  SetStatusText(error, 0);
  return false;
}

bool pvFrame::ShowProperties() {
  const wxString path = dirCtrl ? dirCtrl->GetPath() : wxString();
  if (path.empty()) {
    SetStatusText(_("Please select a picture."), 0);
    return false;
  }
  wxString error;
  if (pvDesktopLauncher::ShowProperties(path, error)) return true;
  SetStatusText(error, 0);
  return false;
}

bool pvFrame::EditExternally() {
  const wxString path = dirCtrl ? dirCtrl->GetPath() : wxString();
  if (path.empty()) return false;
  wxString error;
  if (pvDesktopLauncher::Edit(path, kOwnDesktopId, error)) return true;
  SetStatusText(error, 0);
  return false;
}

// ---------------------------------------------------------------------------
// Wallpaper and background colour

bool pvFrame::SetWallpaper() {
  pvApp& app = wxGetApp();
  const wxString caption = _("Set as &Wallpaper");
  if (archiveShown) {
    SetStatusText(_("Setting a picture in archive as wallpaper is not supported!"), 0);
    return false;
  }
  if (!dirCtrl || dirCtrl->GetFilePath().empty() || !pictureView) {
    SetStatusText(_("Please select a picture."), 0);
    return false;
  }
  pvDesktopBackground background;
  if (!background.IsSupported()) {
    SetStatusText(_("The wallpaper cannot be set: this desktop keeps no background settings "
                    "that Pictova knows."),
                  0);
    return false;
  }
  app.ReloadOriginal(caption);
  pvWallpaperLayoutDialog chooser(this, StripMenuLabel(caption));
  // Cancel becomes -1, so the one test below covers a dismissed dialog as well as a dialog without
  // a selection.
  const int layout = chooser.ShowModal() == wxID_OK ? chooser.GetSelection() : -1;
  if (layout < 0) {
    SetStatusText(_("Operation has been canceled."), 0);
    return false;
  }

  // Fetched after the reload and the modal dialog, and checked again, because a pointer taken
  // earlier need not be the view's bitmap any more. It stays the view's own; only the copy is
  // unloaded here.
  FIBITMAP* shown = pictureView->GetBitmap();
  if (!shown) {
    SetStatusText(_("Please select a picture."), 0);
    return false;
  }
  double factor = 1.0;
  if (layout == pvDesktopBackground::ScaleToFit || layout == pvDesktopBackground::ScaleToExtend) {
    const wxSize picture = pictureView->GetOriginalSize(false);
    const wxSize screen = wxGetDisplaySize();
    if (picture.GetWidth() > 0 && picture.GetHeight() > 0 && screen.GetWidth() > 0 &&
        screen.GetHeight() > 0) {
      // Ratios of picture to screen in ten-thousandths. A 4000x3000 picture on a 1920x1080 screen
      // gives fx 20833 and fy 27777. ScaleToFit takes the larger, a factor of about 0.36 and a
      // 1440x1080 result that lies within the screen. ScaleToExtend takes the smaller, about 0.48
      // and 1920x1440, which covers it.
      const long fx = long(picture.GetWidth()) * 10000 / screen.GetWidth();
      const long fy = long(picture.GetHeight()) * 10000 / screen.GetHeight();
      const long r =
          layout == pvDesktopBackground::ScaleToFit ? std::max(fx, fy) : std::min(fx, fy);
      // A ratio that integer division has cut down to 0 keeps the factor at 1.0 and avoids
      // dividing by zero.
      if (r > 0) factor = 10000.0 / double(r);
    }
  }

  // A copy of our own, so that the wallpaper outlives the picture being
  // moved, renamed or deleted. It is made beside the view's picture, which
  // stays as it is: a scaled wallpaper is no edit of the picture.
  const wxString folder = pvPathFromBytes(std::string(g_get_user_data_dir())) + "/pictova";
  g_mkdir_with_parents(pvPathBytes(folder).c_str(), 0700);
  const wxString file = pvDesktopBackground::NextWallpaperFile(folder);
  FIBITMAP* copy = nullptr;
  // The exact comparison is sound: the factor is either the untouched 1.0 or 10000 divided by a
  // whole number, which is exactly 1.0 for 10000. Even then a clone is needed, because the flip
  // below works in place.
  if (factor == 1.0) {
    copy = FreeImage_Clone(shown);
  } else {
    // Keeps very thin pictures from vanishing: a height of 2 at factor 0.2 would be cut to 0 and
    // is raised to 1.
    const int width = std::max(1, int(FreeImage_GetWidth(shown) * factor));
    const int height = std::max(1, int(FreeImage_GetHeight(shown) * factor));
    const int filter = std::clamp(app.settings.scaleFilter, pvSettings::kMinScaleFilter,
                                  pvSettings::kMaxScaleFilter);
    copy = FreeImage_Rescale(shown, width, height, FREE_IMAGE_FILTER(filter));
  }
  int error = 0;
  // Starts as failed, so a clone or rescale that returned null is reported in the same way as a
  // failed save.
  pvSaveResult saved = pvSaveResult::failed;
  if (copy) {
    // Our rows are stored top first; the library writes them bottom up.
    FreeImage_FlipVertical(copy);
    saved = pvSaveBitmapFile(copy, GetImageFormat(file, false), file, wxString(), &error);
    FreeImage_Unload(copy);
  }
  bool set = saved == pvSaveResult::done;
  if (!set) {
    SetStatusText(pvSaveResultText(saved, file, error), 0);
    wxBell();
  } else {
    wxString failure;
    set = background.SetWallpaper(file, layout, failure);
    if (set) {
      // Older copies go only after the desktop has accepted the new file. When it refuses, they
      // stay, since the desktop's settings may still point to one of them.
      pvDesktopBackground::RemoveOtherWallpaperFiles(folder, file);
      SetStatusText(wxString::Format(_("%s is the desktop wallpaper now."), dirCtrl->GetFilePath()),
                    0);
    } else {
      SetStatusText(failure, 0);
    }
  }
  return set;
}

bool pvFrame::RemoveWallpaper() {
  if (wxMessageBox(_("Do you want to disable wallpaper?"), StripMenuLabel(_("&None Wallpaper")),
                   wxYES_NO | wxICON_QUESTION, this) != wxYES) {
    SetStatusText(_("Operation has been canceled."), 0);
    return false;
  }
  pvDesktopBackground background;
  wxString error;
  if (!background.RemoveWallpaper(error)) {
    SetStatusText(error, 0);
    return false;
  }
  return true;
}

bool pvFrame::ChooseBackgroundColour() {
  pvDesktopBackground background;
  wxColour start = wxSystemSettings::GetColour(wxSYS_COLOUR_BACKGROUND);
  unsigned char r = 0, g = 0, b = 0;
  // The system colour is merely the fallback; the colour the desktop reports replaces it when
  // there is one.
  if (background.GetColour(r, g, b)) start = wxColour(r, g, b);
  const wxColour chosen = wxGetColourFromUser(this, start, StripMenuLabel(_("&Background Color")));
  // wxGetColourFromUser answers a cancelled dialog with an invalid colour.
  if (!chosen.IsOk()) {
    SetStatusText(_("Operation has been canceled."), 0);
    return false;
  }
  wxString error;
  if (!background.SetColour(chosen.Red(), chosen.Green(), chosen.Blue(), error)) {
    SetStatusText(error, 0);
    return false;
  }
  // The view follows once the desktop has taken the colour, so a failure leaves both unchanged.
  // Refresh asks for the repaint that shows it.
  if (pictureView) {
    pictureView->SetBackgroundColour(chosen);
    pictureView->Refresh();
  }
  return true;
}
