// The command dispatcher of the main window: every menu item, tool,
// accelerator and popup-menu item ends up in pvFrame::Action.

#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "app/pvApp.h"
#include "app/pvDesktopRegistry.h"
#include "app/pvNumberEntryDialog.h"
#include "app/pvPositionDialog.h"
#include "app/pvPrompts.h"
#include "app/pvShellDialogs.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvVirtualDirCtrl.h"
#include "engine/pvImageEngine.h"
#include "frame/pvCommandIds.h"
#include "frame/pvCommandRules.h"
#include "frame/pvFavoriteDialog.h"
#include "frame/pvFrame.h"
#include "frame/pvFramePrintHost.h"
#include "frame/pvLanguageDialog.h"
#include "frame/pvMenuLabel.h"
#include "frame/pvRenameRules.h"
#include "frame/pvTrayProbe.h"
#include "print/pvPrintCommands.h"
#include "resources/pvResources.h"
#include "tasks/pvRescaleMgrDialog.h"
#include "view/pvSingleScrolled.h"
#include "view/pvViewMath.h"
#include "webalbum/pvPicasaWebMgrDialog.h"

// Maps each command id either to a small change made in place or to the method that does the work,
// so a command behaves alike wherever it was started. The result is not uniform after a cancel:
// Opacity and ChooseSummaryColor answer false, NewDirectory and Rename answer true. Toggles and
// dialogs without a result of their own report true.
bool pvFrame::Action(int id, const wxString& text1, const wxString&) {
  pvSettings& settings = wxGetApp().settings;
  switch (id) {
    case pvID_PAGE_SETUP:
      // The host lives just for this call, because the temporary pointer is gone at the end of the
      // statement. Preview and print receive the shared pointer itself and can hold on to the host
      // longer.
      return pvPageSetupCommand(*std::make_shared<pvFramePrintHost>(this));
    case pvID_PRINT_PREVIEW:
      return pvPrintPreviewCommand(std::make_shared<pvFramePrintHost>(this));
    case pvID_PRINT:
      return pvPrintCommand(std::make_shared<pvFramePrintHost>(this));
    case pvID_METADATA:
      return pvMetadataCommand(*std::make_shared<pvFramePrintHost>(this));
    case pvID_INTERRUPT:
      return Interrupt();
    case pvID_RELOAD:
      return Reload();
    case pvID_ESCAPE:
      return Escape();
    case pvID_MINIMIZE:
      // Only a tray that is there may take the window: one sent to none is
      // lost, with nothing left to click.
      if (pvTrayIsAvailable()) {
        Minimize(true);
      } else {
        Minimize(false);
        if (pvOnlyStatusNotifierTray())
          SetStatusText(_("This desktop's notification area cannot show Pictova's icon: the "
                          "window has been minimised instead."),
                        0);
      }
      return true;
    case pvID_ROTATE_CCW:
      return Rotate(false);
    case pvID_ROTATE_CW:
      return Rotate(true);
    case pvID_SCALE:
      return Scale();
    case pvID_GO_HOME:
      // The tree is null between a picture-first construction and FinishBuilding; the command then
      // does nothing but still counts as handled.
      if (dirCtrl) dirCtrl->ExpandPath(wxGetHomeDir());
      return true;
    case pvID_GO_FAVORITE:
      if (dirCtrl && !settings.favorite.empty()) dirCtrl->ExpandPath(settings.favorite);
      return true;
    case pvID_PREV_IN_DIR:
    case pvID_NEXT_IN_DIR:
    case pvID_FIRST_IN_DIR:
    case pvID_LAST_IN_DIR:
    case pvID_MOVE_UP:
    case pvID_MOVE_DOWN:
    case pvID_MOVE_LEFT:
    case pvID_MOVE_RIGHT:
      return Navigate(id);
    case pvID_HISTORY_BACK:
      return HistoryBack();
    case pvID_HISTORY_FORWARD:
      return HistoryForward();
    case pvID_HISTORY_BRANCH:
      return HistoryBranch();
    case pvID_FULL_SCREEN:
      return FullScreen();
    case pvID_ZOOM_IN:
      return Zoom(1000, false);
    case pvID_ZOOM_OUT:
      return Zoom(-1000, false);
    case pvID_ZOOM_100:
      // The view asks the loader for the full picture of a reduced decode
      // itself, so the window stays responsive while it is decoded.
      return Zoom(pvZOOM_ORIGINAL, false);
    case pvID_ZOOM_FIT:
      return Zoom(pvZOOM_FIT, false);
    case pvID_ZOOM_EXTEND:
      return Zoom(pvZOOM_EXTEND, false);
    case pvID_ZOOM_AUTO_FIT:
      return Zoom(pvZOOM_AUTO_FIT, false);
    case pvID_OPACITY:
      return Opacity();
    case pvID_SLIDE_SHOW:
      return SlideShow();
    case pvID_PANEL_FILESYSTEM:
      ToggleFilesystemPanel();
      return true;
    case pvID_PANEL_ARCHIVE:
      ToggleArchivePanel();
      return true;
    case pvID_PANEL_THUMBNAIL:
      ToggleThumbnailPanel();
      return true;
    case pvID_NEW_DIRECTORY:
      return NewDirectory();
    case pvID_RENAME_FILE:
      return Rename();
    case pvID_SAVE:
    case pvID_SAVE_AS:
    case pvID_CUT_FILE:
    case pvID_COPY_FILE:
    case pvID_PASTE_FILE:
    case pvID_DELETE_FILE:
    case pvID_MOVE_FILE_TO:
    case pvID_COPY_FILE_TO:
      return FileCommand(id);
    case pvID_LANGUAGE:
      return ChooseLanguage();
    case pvID_SET_FAVORITE:
      return EditFavorite();
    case pvID_STYLE_AUTO_FIT:
      return SetZoomStyle(id, pvZOOM_AUTO_FIT);
    case pvID_STYLE_FIT:
      return SetZoomStyle(id, pvZOOM_FIT);
    case pvID_STYLE_EXTEND:
      return SetZoomStyle(id, pvZOOM_EXTEND);
    case pvID_STYLE_FIXED_SCALE:
      return SetZoomStyle(id, pvZOOM_FIXED_SCALE);
    case pvID_FIXED_ROTATION:
      ToggleSetting(id, &settings.fixedRotation);
      // ToggleSetting has already flipped the flag, so this test sees the new value: switching off
      // resets the rotation to 0, switching on keeps what Rotate has stored there.
      if (!settings.fixedRotation) settings.rotation = 0;
      return true;
    case pvID_FIXED_LEFTTOP:
      ToggleSetting(id, &settings.fixedLeftTop);
      // As with the rotation, switching off forgets the remembered corner, so no old position
      // comes back when the option is next switched on.
      if (!settings.fixedLeftTop) settings.leftTop = wxPoint(0, 0);
      return true;
    case pvID_LOAD_COMPLETELY:
      return ToggleSetting(id, &settings.loadCompletely);
    case pvID_PREFETCH:
      return ToggleSetting(id, &settings.prefetch);
    case pvID_FILTER_BOX:
    case pvID_FILTER_BICUBIC:
    case pvID_FILTER_BILINEAR:
    case pvID_FILTER_BSPLINE:
    case pvID_FILTER_CATMULLROM:
    case pvID_FILTER_LANCZOS:
      return SetScaleFilter(id);
    case pvID_SLIDE_REPEAT:
      // A choice made here is the user's own, so the separate file value is dropped before the
      // toggle, as AskInterval does for the interval.
      settings.fileSlideShowRepeat.reset();
      return ToggleSetting(id, &settings.slideShowRepeat);
    case pvID_SLIDE_INTERVAL:
      return AskInterval();
    case pvID_SUMMARY_POSITION:
      return ChooseSummaryPosition();
    case pvID_SUMMARY_COLOR:
      return ChooseSummaryColor();
    case pvID_RESCALE_MAX_CONCURRENT:
      // The result is ignored, as AskMaxConcurrent returns true after a cancel too; an existing
      // manager is therefore asked to schedule again whatever the dialog's outcome.
      AskMaxConcurrent(&settings.rescaleMaxConcurrent);
      if (rescaleManager)
        static_cast<pvRescaleMgrDialog*>(rescaleManager)->Schedule(settings.rescaleMaxConcurrent);
      return true;
    case pvID_RESCALE_MANAGER:
      if (!rescaleManager) return false;
      rescaleManager->Show();
      // Show does nothing for a dialog that is already visible, so Raise is what brings one hidden
      // behind other windows to the front.
      rescaleManager->Raise();
      return true;
    case pvID_WEBALBUM_MAX_CONCURRENT:
      AskMaxConcurrent(&settings.picasaWebMaxConcurrent);
      if (webAlbumManager)
        static_cast<pvPicasaWebMgrDialog*>(webAlbumManager)
            ->Schedule(settings.picasaWebMaxConcurrent);
      return true;
    case pvID_WEBALBUM_MANAGER:
      if (!webAlbumManager) return false;
      webAlbumManager->Show();
      webAlbumManager->Raise();
      return true;
    case pvID_GENERATE_CONFIG:
      return GenerateConfig();
    case pvID_SHELL_INTEGRATION:
    case pvID_FILE_ASSOCIATION: {
      // The registry and the shell object are made anew for each use and live until the dialog
      // function returns. The braces around the case are needed: without them the later labels
      // would jump past these initialisations, which C++ forbids.
      pvDesktopRegistry registry = pvDesktopRegistry::FromEnvironment();
      pvShellIntegration shell = pvMakeShellIntegration(registry);
      if (id == pvID_SHELL_INTEGRATION)
        return pvEditBrowseEntries(this, shell, StripMenuLabel(_("&Shell Integration")));
      return pvEditFileAssociations(this, shell, StripMenuLabel(_("File &Association")),
                                    GetSupportedWildcard());
    }
    case pvID_LOCATE:
      return Locate(text1);
    case pvID_EXPLORE:
      return Explore();
    case pvID_PROPERTIES:
      return ShowProperties();
    case pvID_EXTERNAL_EDITOR:
      return EditExternally();
    case pvID_OPEN_WITH_TOOL:
      return RunTool(text1);
    case pvID_EXTERNAL_TOOLS:
      return EditTools();
    case pvID_SET_WALLPAPER:
      return SetWallpaper();
    case pvID_NONE_WALLPAPER:
      return RemoveWallpaper();
    case pvID_BACKGROUND_COLOR:
      return ChooseBackgroundColour();
    case pvID_FULLSCREEN_STATUS_BAR:
      // Outside full screen the command leaves the status bar alone, yet reports true.
      if (IsFullScreen()) ToggleStatusBar();
      return true;
    case pvID_SUMMARY:
      ToggleSummary();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// File menu

bool pvFrame::Interrupt() {
  // This only places a request; the running work ends when it next looks for one, a slide show at
  // its 200 ms timer tick. When the call answers false, the command's enabled state is left as it
  // is.
  if (!wxGetApp().SetInterruptRequested(true)) return true;
  // Everywhere SetInterruptible enabled it, popup menus included.
  EnableCommand(pvID_INTERRUPT, false);
  return true;
}

bool pvFrame::Reload() {
  // The keyboard focus decides what is reloaded: with the folder tree focused the tree is read
  // again, otherwise the picture is shown again.
  if (dirCtrl && wxWindow::FindFocus() == dirCtrl->GetTreeCtrl()) {
    ReloadTreeAt(dirCtrl->GetPath(), false);
    return true;
  }
  // archiveShown goes along because in archive mode CurrentLocation yields a location taken from
  // the archive tree instead of a file path from the folder tree.
  if (pictureView) pictureView->ShowPicture(CurrentLocation(true, true), archiveShown, false);
  return true;
}

void pvFrame::ToggleSummary() {
  summaryShown = !summaryShown;
  CheckMenuItem(pvID_SUMMARY, summaryShown);
  if (!pictureView) return;
  // The view's popup menu holds an item of its own that has to follow the flag. IsCheckable is
  // asked first because wxWidgets asserts when Check is called on a plain item.
  if (wxMenu* popup = pictureView->contextMenu)
    if (wxMenuItem* item = popup->FindItem(pvID_SUMMARY))
      if (item->IsCheckable()) item->Check(summaryShown);
  // Switching on can draw over the picture as it stands, but switching off needs a repaint, since
  // the drawn text stays on screen until the picture is painted over it.
  if (summaryShown)
    DrawSummaryNow();
  else
    pictureView->Refresh();
}

void pvFrame::DrawSummaryNow() {
  if (!pictureView) return;
  // A client DC paints at once, outside a paint event. The window does not keep such drawing, so
  // it lasts only until the next repaint of that area.
  wxClientDC dc(pictureView);
  pictureView->DrawSummary(dc);
}

// ---------------------------------------------------------------------------
// Edit and view menus

bool pvFrame::Rotate(bool clockwise) {
  if (!pictureView) return false;
  pvApp& app = wxGetApp();
  // Must come before the turn, so that the full picture is turned and not a reduced decode of it.
  app.ReloadOriginal(wxString());
  // The setting follows only a turn that was made: a fixed rotation that
  // changed without a picture turning would show every later picture in a
  // way the user never saw.
  if (pictureView->Rotate(clockwise))
    app.settings.rotation = pvNextRotation(app.settings.rotation, clockwise);
  return true;
}

bool pvFrame::Scale() {
  if (!pictureView) return false;
  // Runs before the question is put, so the full picture is asked for even if the user then
  // cancels.
  wxGetApp().ReloadOriginal(wxString());
  const double ratio = AskScaleRatio(this, 1.0);
  // The value -1 stands for no ratio chosen. It is passed through and not calculated, so the exact
  // comparison of a double is reliable here.
  if (ratio != -1) pictureView->Rescale(ratio);
  return true;
}

bool pvFrame::Zoom(int mode, bool reloadFirst) {
  if (!pictureView) return false;
  // 100 % shows the picture's own pixels: a reduced decode is replaced by
  // the full picture first.
  if (reloadFirst) wxGetApp().ReloadOriginal(wxString());
  pictureView->Zoom(mode, true);
  return true;
}

bool pvFrame::Escape() {
  // One call takes one step only, chosen from whether a show runs and whether the window is in
  // full screen; a further Escape decides again from the state left behind.
  switch (pvDecideEscape(slideShowRunning, IsFullScreen())) {
    case pvEscapeStep::stopSlideShow:
      // Interrupt does not end the show on the spot: the timer notices the request later and
      // finishes it. ResetSlideShow already clears the label, paused flag and folders, and with
      // the paused flag gone the finish leaves full screen as well.
      Action(pvID_INTERRUPT);
      ResetSlideShow();
      return true;
    case pvEscapeStep::leaveFullScreen:
      // A paused show stays in full screen, so leaving that state gives up the show too; otherwise
      // its label, paused flag and folders would outlive it.
      if (slideShowPaused) ResetSlideShow();
      if (pictureView) pictureView->SetFullScreen(false);
      return true;
    case pvEscapeStep::quit: {
      // Quitting is queued as a menu event and not done here, so the key handling that led to this
      // call returns before the window starts to close. AddPendingEvent stores a copy, so the
      // local event may go out of scope. pvID_QUIT has no case in Action and must go through the
      // event table.
      wxCommandEvent quit(wxEVT_MENU, pvID_QUIT);
      quit.SetEventObject(this);
      GetEventHandler()->AddPendingEvent(quit);
      return true;
    }
  }
  return true;
}

bool pvFrame::FullScreen() {
  // The decision needs three facts: whether there is a file to show, whether a show runs and
  // whether one is paused. Only a refusal makes the command report false.
  switch (pvDecideFullScreen(!CurrentLocation(false, true).empty(), slideShowRunning,
                             slideShowPaused)) {
    case pvFullScreenStep::refuse:
      return false;
    case pvFullScreenStep::stopSlideShow:
      Action(pvID_INTERRUPT);
      ResetSlideShow();
      return true;
    case pvFullScreenStep::leavePausedShow:
      if (pictureView) pictureView->SetFullScreen(false);
      ResetSlideShow();
      return true;
    case pvFullScreenStep::toggle: {
      // Read once before anything changes, as SetFullScreen alters what IsFullScreen reports. In a
      // normal window this is false, so the status bar flag is cleared and SetFullScreen(true)
      // follows.
      const bool full = IsFullScreen();
      // The status bar starts hidden in every full screen.
      if (!full) statusBarShown = false;
      if (pictureView) pictureView->SetFullScreen(!full);
      return true;
    }
  }
  return true;
}

bool pvFrame::Opacity() {
  pvApp& app = wxGetApp();
  const long value = pvGetNumberFromUser(
      _("Please input a number between 0 and 255:\n(0 is fully transparent, and 255 is fully "
        "opaque)"),
      _("opaque value:"), StripMenuLabel(_("Opa&que")), app.settings.opacity, 0, 255);
  // The accepted range is 0 to 255, so a negative number can only mean that no value was given.
  // Within that range the casts to wxByte below lose nothing.
  if (value < 0) {
    SetStatusText(_("Operation has been canceled."), 0);
    return false;
  }
  // In full screen the whole window takes the opacity, otherwise the picture view alone, which
  // keeps trees, menus and toolbar readable. For example, 128 entered in a normal window makes
  // only the view half transparent.
  if (IsFullScreen())
    SetTransparent(wxByte(value));
  else if (pictureView)
    pictureView->SetTransparent(wxByte(value));
  app.settings.opacity = int(value);
  return true;
}

// ---------------------------------------------------------------------------
// Manage menu

void pvFrame::ShowFailure(const wxString& text) {
  SetStatusText(text, 0);
  wxBell();
}

bool pvFrame::NewDirectory() {
  if (!dirCtrl) return false;
  const wxString caption = StripMenuLabel(_("&New Directory"));
  const wxString answer = wxGetTextFromUser(_("Please input directory name:"), caption, caption,
                                            nullptr, wxDefaultCoord, wxDefaultCoord, true);
  // wxGetTextFromUser returns an empty string for a cancel and for an empty entry alike, so both
  // end here without a message.
  if (answer.empty()) return true;
  if (pvCheckNewDirectoryName(answer) != pvNameProblem::none) {
    ShowFailure(_("Invalid name: ") + answer);
    return true;
  }
  // The base is the selected file if there is one, otherwise the selected folder; the second
  // argument tells pvNewDirectoryPath which of the two it was given.
  const wxString file = dirCtrl->GetFilePath();
  const wxString path =
      pvNewDirectoryPath(file.empty() ? dirCtrl->GetPath() : file, !file.empty(), answer);
  if (path.empty()) {
    ShowFailure(_("Cannot mkdir: ") + answer);
    return true;
  }
  // This finds existing folders only. A plain file of the same name passes the test, makes wxMkdir
  // fail and is reported as "Cannot mkdir".
  if (wxFileName::DirExists(path)) {
    ShowFailure(_("Already exists: ") + path);
    return true;
  }
  bool made = false;
  {
    // Silences wxWidgets' own error message, because the failure is reported in the status bar
    // below. The block ends the silence right after the call. The mode 0755 is further reduced by
    // the process's umask.
    wxLogNull quiet;
    made = wxMkdir(path, 0755);
  }
  if (!made) {
    ShowFailure(_("Cannot mkdir: ") + path);
    return true;
  }
  ReloadTreeAt(path, false);
  return true;
}

bool pvFrame::Rename() {
  if (!dirCtrl) return false;
  // FileCommandPath has already told the user why a picture inside an archive cannot be renamed,
  // so nothing more is said here.
  if (archiveShown && FileCommandPath().empty()) return true;
  const wxString path = dirCtrl->GetPath();
  wxTreeCtrl* tree = dirCtrl->GetTreeCtrl();
  // Without a tree the item is invalid, and the IsOk test below then stops the condition before
  // the tree pointer is used.
  const wxTreeItemId item = tree ? tree->GetSelection() : wxTreeItemId();
  // The top level ("/", the home folder, the desktop) stands for places,
  // not for entries of a folder.
  if (path.empty() || !item.IsOk() || tree->GetItemParent(item) == tree->GetRootItem()) {
    ShowFailure(_("Cannot rename: ") + path);
    return true;
  }
  const wxString caption = StripMenuLabel(_("&Rename File\tF2"));
  const wxString answer =
      wxGetTextFromUser(_("Please input new name:"), caption, wxFileName(path).GetFullName(),
                        nullptr, wxDefaultCoord, wxDefaultCoord, true);
  if (answer.empty()) return true;
  if (pvCheckNewName(answer) != pvNameProblem::none) {
    ShowFailure(_("Invalid name: ") + answer);
    return true;
  }
  const wxString destination = pvSiblingPath(path, answer);
  // The dialog opens with the present name filled in, so confirming it unchanged leads here and
  // touches nothing on disk.
  if (destination == path) return true;
  // Renaming never destroys another file without the user's word.
  bool overwrite = false;
  // The flag is set only after an explicit Yes. If nothing is found here but a file turns up
  // before the move, RenameFile is still called without permission to replace it.
  if (pvPathExists(destination)) {
    const wxString question =
        wxString::Format(_("%s already exists.\nDo you want to replace it?"), destination);
    if (wxMessageBox(question, caption, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES) {
      SetStatusText(_("Operation has been canceled."), 0);
      return true;
    }
    overwrite = true;
  }
  const bool renamed = RenameFile(path, destination, overwrite);
  // Selecting the picture again shows its location in the status bar; the
  // outcome of the rename is what the user needs to read.
  const wxString report = GetStatusBar() ? GetStatusBar()->GetStatusText(0) : wxString();
  // After a failure the old path is selected again, so the tree stays on the item the user tried
  // to rename.
  ReloadTreeAt(renamed ? destination : path, false);
  SetStatusText(report, 0);
  return true;
}

// Neither asks about replacing a file nor refreshes the tree; a caller such as Rename settles the
// overwrite question first and reloads the tree afterwards.
bool pvFrame::RenameFile(const wxString& oldPath, const wxString& newPath, bool overwrite) {
  // Declared outside the block so that the busy cursor covers the move alone and is gone before
  // the outcome is reported.
  pvRenameResult result;
  {
    wxBusyCursor busy;
    result = pvRenamePath(oldPath, newPath, overwrite);
  }
  if (result == pvRenameResult::done) {
    SetStatusText(_("File has been renamed: ") + newPath, 0);
    return true;
  }
  ShowFailure(_("Cannot move: ") + newPath);
  return false;
}

// ---------------------------------------------------------------------------
// Option menu

bool pvFrame::ChooseLanguage() {
  pvChooseLanguage(this);
  // Applies archive mode as it already stands, whatever was chosen in the dialog. SetArchivePanel
  // also clears a shown thumbnail panel, and does nothing in full screen.
  SetArchivePanel(archiveShown);
  return true;
}

bool pvFrame::EditFavorite() {
  pvSettings& settings = wxGetApp().settings;
  pvFavoriteDialog dialog(this, settings.favorite,
                          dirCtrl ? dirCtrl->GetCurrentDirectory() : wxString());
  if (dialog.ShowModal() != wxID_OK) return true;
  settings.favorite = dialog.GetPath();
  // Saves the new favourite at once instead of leaving it in memory. If this creates the
  // configuration file, GenerateConfig's message box appears as well.
  Action(pvID_GENERATE_CONFIG);
  return true;
}

bool pvFrame::SetZoomStyle(int id, int style) {
  pvSettings& settings = wxGetApp().settings;
  // Only the setting changes here; the method does not zoom the picture on view. If no valid scale
  // is shown when the fixed scale is chosen, the scale stored earlier remains in force.
  settings.fixedStyle = style;
  // The fixed scale is the one shown when it is chosen, against the
  // picture's original size, so that every picture shows at it.
  if (style == pvZOOM_FIXED_SCALE && pictureView && pictureView->displayImage.IsOk() &&
      pictureView->ShownScale() > 0)
    settings.scale = pictureView->ShownScale();
  CheckMenuItem(id, true);
  return true;
}

bool pvFrame::ToggleSetting(int id, bool* setting) {
  *setting = !*setting;
  // The mark is set from the stored value and not left to the menu's own toggling, so it is right
  // even if the command came from an accelerator or another menu.
  CheckMenuItem(id, *setting);
  return true;
}

bool pvFrame::SetScaleFilter(int id) {
  pvSettings& settings = wxGetApp().settings;
  settings.scaleFilter = ScaleFilterFromCommand(id);
  // The id is worked out from the stored filter and not taken from the argument, so the checked
  // item shows the filter in force.
  CheckMenuItem(CommandFromScaleFilter(settings.scaleFilter), true);
  return true;
}

bool pvFrame::AskInterval() {
  // A result of -1 means the question was cancelled, and the separate file value then stays.
  // slideShowIntervalMs, the interval of a show already running, is not touched here.
  pvSettings& settings = wxGetApp().settings;
  // The interval chosen here is the user's, to be kept over a command line's.
  if (AskPositiveNumber(_("Please input interval in second:"), _("Interval"),
                        settings.slideShowInterval, 0, 60) != -1)
    settings.fileSlideShowInterval.reset();
  return true;
}

// Takes a pointer so that the rescale and web album limits can share one question; Action passes
// the setting that belongs to the command.
bool pvFrame::AskMaxConcurrent(int* setting) {
  // The manager takes the limit from the setting when it schedules its
  // tasks, so storing it is all that is needed here.
  AskPositiveNumber(_("Please input the maximum number of concurrent tasks:"), _("&Max Concurrent"),
                    *setting, 1, 10);
  return true;
}

bool pvFrame::ChooseSummaryPosition() {
  if (!pictureView) return false;
  pvSettings& settings = wxGetApp().settings;
  const wxSize client = pictureView->GetClientSize();
  pvPositionDialog dialog(this, StripMenuLabel(_("&Position")), client.GetWidth(),
                          client.GetHeight(), settings.summaryPosition.x,
                          settings.summaryPosition.y);
  if (dialog.ShowModal() != wxID_OK) return true;
  settings.summaryPosition = dialog.GetChosenPosition();
  // While the summary is hidden, storing the position is enough, since it is used when the summary
  // is next drawn. When shown, Refresh only queues a repaint that clears the old place, and the
  // direct drawing shows the new one without waiting for it.
  if (summaryShown) {
    pictureView->Refresh();
    DrawSummaryNow();
  }
  return true;
}

bool pvFrame::ChooseSummaryColor() {
  pvSettings& settings = wxGetApp().settings;
  const wxColour colour =
      wxGetColourFromUser(this, settings.summaryColor, StripMenuLabel(_("&Color")));
  // wxGetColourFromUser returns an invalid colour when the dialog is cancelled, so the stored
  // colour is replaced only after a real choice.
  if (!colour.IsOk()) {
    SetStatusText(_("Operation has been canceled."), 0);
    return false;
  }
  settings.summaryColor = colour;
  if (summaryShown) {
    // The colour can be chosen without a view, unlike the position, which needs the view's size.
    // DrawSummaryNow makes the same null test itself.
    if (pictureView) pictureView->Refresh();
    DrawSummaryNow();
  }
  return true;
}

bool pvFrame::GenerateConfig() {
  pvApp& app = wxGetApp();
  const pvGenerateConfigResult result = GenerateConfigFile(app.settings, &app.configPresent);
  switch (result.outcome) {
    case pvGenerateConfigResult::failed:
      SetStatusText(result.statusText, 0);
      break;
    case pvGenerateConfigResult::created:
      // Once the file has been created the menu command is switched off. EditFavorite still
      // reaches this method through Action, which does not look at the menu state, and a rewrite
      // then passes without a message.
      EnableMenuItem(pvID_GENERATE_CONFIG, false);
      wxMessageBox(result.message, result.caption, wxOK | wxCENTRE);
      break;
    case pvGenerateConfigResult::rewritten:
      break;
  }
  return true;
}
