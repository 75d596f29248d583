#ifndef PV_FRAME_PVFRAME_H
#define PV_FRAME_PVFRAME_H

#include <wx/arrstr.h>
#include <wx/cmndata.h>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/recguard.h>
#include <wx/stopwatch.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <functional>

#include "browse/pvThumbnailHost.h"
#include "frame/pvFileOperation.h"
#include "frame/pvHistory.h"
#include "tasks/pvTaskHost.h"
#include "view/pvViewHost.h"

class pvFilesDroppedEvent;
class pvGenericDirCtrl;
class pvMultipleScrolled;
class pvSingleScrolled;
class pvStatusBar;
class pvTaskBarIcon;
class pvVirtualDirCtrl;
class wxDialog;
class wxSplitterWindow;
class wxToolBar;
class wxTreeCtrl;

/// The program's main window: the folder and archive trees on the left, the
/// picture view and the thumbnail panel on the right, menus, toolbar and
/// status bar around them, and the state the commands share. Created once by
/// the application at start-up; everything here runs on the GUI thread.
class pvFrame : public wxFrame, public pvViewHost, public pvThumbnailHost, public pvTaskHost {
 public:
  /// With `pictureFirst` the window is built only as far as showing a
  /// picture needs: menus, an icon-less tool bar of its final size, the
  /// status bar, the view and the thumbnail panel. The trees, the tool
  /// icons, the program icon and the task managers follow in
  /// FinishBuilding, which the caller must run before anything else uses the
  /// window. Otherwise the whole window is built here.
  explicit pvFrame(bool pictureFirst = false);
  ~pvFrame() override;

  /// Builds what a picture-first construction left out (the folder and
  /// archive trees in the left pane as the panel flags say, the tool icons,
  /// the program icon, the task managers); does nothing once the window is
  /// whole.
  void FinishBuilding();
  bool IsBuilt() const { return built; }

  /// The command dispatcher: runs command `id` with its optional argument
  /// (`text1`: a path for locate, a tool index for open-with). False when the
  /// id is not a command or the command did nothing.
  bool Action(int id, const wxString& text1 = wxString(),
              const wxString& text2 = wxString()) override;
  bool IsFullScreen() const override { return wxFrame::IsFullScreen(); }
  /// Shows or hides the window. The first show keeps the client area the
  /// window has and maps the window at once at it, also under a window
  /// manager, which draws its frame around it (see the definition).
  bool Show(bool show = true) override;

  // The thumbnail panel's view of the window (pvFrameThumbnails.cpp).
  void ShowThumbPicture(const wxString& location, bool archiveMember) override;
  bool IsArchiveMode() const override { return archiveShown; }
  void SetThumbStatus(const wxString& text) override;
  void StartThumbGauge(int range) override;
  void StepThumbGauge() override;
  void SetThumbsInterruptible(bool on) override;
  bool IsThumbInterruptRequested() const override;
  void ClearThumbInterruptRequest() override;
  bool IsThumbHostQuitting() const override;

  // The task managers' view of the window (pvFrame.cpp).
  wxString GetTaskSourceFolder() override;
  int GetTaskScaleFilter() const override;
  wxIcon GetTaskIcon() const override { return frameIcon; }
  void CloseAfterTasks() override { Close(false); }

  /// Builds the menu bar anew from the catalogue in force, replacing and
  /// deleting the old one; every item starts enabled and unchecked.
  void BuildMenuBar();
  /// Creates the toolbar (`create`) or refreshes it: the icon size follows
  /// the window's width, and the tools are rebuilt only when it changes.
  void BuildToolBar(bool create);
  /// Installs the accelerator table: the seven that no menu label carries
  /// and those of the menu labels (see pvCreateAccelerators).
  void BuildAccelerators();
  /// Creates the two task managers where they exist and refreshes their
  /// texts; their commands stay disabled while a manager is missing.
  void CreateManagers();
  /// Check, radio and enable states of menus, toolbar and the picture view's
  /// menu from the settings, the application flags and the panel flags.
  void UpdateMenuStates();

  // Panel switches. Each does nothing while the window is in full screen.
  void SetFilesystemPanel(bool show);
  /// Archive mode: the archive tree below the folder tree (which it shows
  /// too). Clears the thumbnail panel when that is shown.
  void SetArchivePanel(bool show);
  void SetThumbnailPanel(bool show);
  void ToggleFilesystemPanel() { SetFilesystemPanel(!filesystemShown); }
  void ToggleArchivePanel() { SetArchivePanel(!archiveShown); }
  void ToggleThumbnailPanel() { SetThumbnailPanel(!thumbnailShown); }
  /// With `withTree` the left pane only; otherwise hides it and, with
  /// `withArchive`, switches archive mode on.
  void ShowPanels(bool withTree, bool withArchive);

  /// Shows or hides the status bar (used in full screen).
  void SetStatusBarShown(bool show);
  void ToggleStatusBar() { SetStatusBarShown(!statusBarShown); }

  /// The path the commands act on: the picture the view shows while an
  /// explore request is worked off, else the archive tree's selection in
  /// archive mode (a location when `location`), else the folder tree's
  /// selected file (`wantFile`) or selected item. Empty when there is none.
  wxString CurrentLocation(bool location, bool wantFile) const override;

  /// Re-reads the folder tree (completely when `recreate`, else the folder
  /// of `path`, `path` itself when it is a folder, and each of `changed`
  /// wherever the tree lists them) and selects `path` again, without
  /// refilling the thumbnails.
  void ReloadTreeAt(const wxString& path, bool recreate,
                    const wxArrayString& changed = wxArrayString());

  /// The modal About dialog.
  void ShowAbout();

  /// Before the view shows another picture than `next` while it holds
  /// unsaved edits, asks whether to save them, discard them or stay; false
  /// to stay. True at once when nothing is edited or `next` is the picture
  /// being edited.
  bool LeaveEditsFor(const wxString& next);

  /// "Minimize": into the notification area when `toTray`, where the icon
  /// stands in for the hidden window; otherwise the window is iconized, so
  /// that a desktop without a notification area never loses it.
  void Minimize(bool toTray);

  /// Enables or disables a command wherever it appears (menu bar, toolbar,
  /// popup menus).
  void EnableCommand(int id, bool enable);

  /// Rebuilds every translated text after a change of language.
  void RebuildTexts();

  /// Starts (or continues) the slide show with `interval` seconds between
  /// pictures: the show counts as running, "Slide Show" reads "Pause Slide
  /// Show" and "Interrupt" is enabled; then it steps to the next picture of
  /// the folder (of the archive in archive mode) every interval, going on
  /// with the next folder of `slideShowFolders` or starting again as
  /// "Repeat" says, until it runs out or an interrupt request ends it
  /// (Interrupt, Escape, Full Screen, a pause, a picture that fails). It
  /// runs from the event loop and returns at once. False only when the
  /// program is quitting.
  bool StartSlideShow(int interval);

  /// Moves the selection of `tree` (the folder tree's tree control or the
  /// archive tree) as navigation command `id` (previous/next/first/last in
  /// directory, move up/down/left/right) says, and scrolls it into view;
  /// the tree's selection handling then shows the picture. True when an
  /// item was selected; false leaves the selection as it was.
  bool MoveInTree(wxTreeCtrl* tree, int id);
  /// Records a selected file in the navigation history, unless the history
  /// itself is selecting it. Called by the folder tree on every selection.
  void RecordHistory(const wxString& path);
  /// Makes history entry `index` current and selects it in the folder tree.
  void JumpToHistory(int index);
  /// Queues a request to reveal `path` in the folder tree level by level
  /// on the following idle cycles, while the picture already shown stays.
  void QueueExplore(const wxString& path);

  /// Renames `oldPath` to `newPath` (replacing what is there only with
  /// `overwrite`) and reports the outcome in the status bar, with a beep on
  /// failure. True when renamed.
  bool RenameFile(const wxString& oldPath, const wxString& newPath, bool overwrite);

  // File commands (pvFrameFileOps.cpp). Each reports in the status bar.
  /// The file clipboard takes `path` as a cut or a copy, here and on the
  /// desktop's clipboard. Always true.
  bool SetFileClipboard(const wxString& path, bool cut);
  /// Copies (moves when `cut`) each of `paths` into `destination`, numbering
  /// a name that is taken; `lastPlaced` receives where the last one went.
  /// False only when a folder was to be moved into itself (then nothing of
  /// the rest is done).
  bool CopyMoveFiles(const wxArrayString& paths, const wxString& destination, bool cut,
                     wxString* lastPlaced);
  /// One copy or move of `source` into `folder`, with the gauge and
  /// Interrupt; `placed` gets the new path, `reason` the system's words.
  bool ShellCopyMove(const wxString& source, const wxString& folder, bool cut, wxString* placed,
                     wxString* reason);
  /// Moves `path` to the trash (`recycle`) or deletes it for good; where its
  /// disk has no trash, asks before deleting for good. True unless it failed.
  bool ShellDelete(const wxString& path, bool recycle);
  /// "Delete File" on the folder tree's selection; `recycle` false deletes
  /// for good after asking.
  bool DeleteSelected(bool recycle);

  // The window tree; all children of this window, destroyed with it.
  wxSplitterWindow* mainSplitter = nullptr;
  wxSplitterWindow* leftSplitter = nullptr;
  wxSplitterWindow* rightSplitter = nullptr;
  pvGenericDirCtrl* dirCtrl = nullptr;
  pvVirtualDirCtrl* archiveCtrl = nullptr;
  pvSingleScrolled* pictureView = nullptr;
  pvMultipleScrolled* thumbnailPanel = nullptr;
  pvStatusBar* statusBar = nullptr;
  /// The notification icon; owned, deleted when the window closes.
  pvTaskBarIcon* trayIcon = nullptr;
  /// The task managers: children of this window, hidden between uses. Null
  /// until their dialogs exist.
  wxDialog* rescaleManager = nullptr;
  wxDialog* webAlbumManager = nullptr;

  // State the commands share.
  wxIcon frameIcon;
  bool filesystemShown = false;
  bool archiveShown = false;
  bool thumbnailShown = false;
  bool statusBarShown = false;
  bool summaryShown = false;
  bool slideShowRunning = false;
  bool navigatingHistory = false;
  bool slideShowPaused = false;
  wxPageSetupDialogData pageSetupData;
  wxArrayString clipboardFiles;
  bool clipboardCut = false;
  wxString lastDestination;
  wxArrayString slideShowFolders;
  int slideShowFolderIndex = 0;
  pvHistory history;

 private:
  // Realising the tool bar sizes the window, whose size handler builds the
  // tool bar: set while it is being built.
  wxRecursionGuardFlag buildingToolBar = 0;
  // The managers' commands are on only while their dialogs exist.
  void EnableManagerCommands();
  bool built = false;
  // The tools hold blank bitmaps until FinishBuilding.
  bool toolIconsPending = false;
  // Set by the first Show(true).
  bool shownBefore = false;
  // The least width and height of a pane (ScrolledPaneMinimum).
  int paneMinimum = 1;
  // Keeps the window from being made smaller than its panes need.
  void UpdateMinimumSize();

  // External tools, the file manager, the editor, the wallpaper and the
  // background colour (pvFrameDesktop.cpp).
  void BuildToolsMenu();
  void RemoveToolsMenu();
  void OpenWithTool(wxCommandEvent& event);
  bool RunTool(const wxString& number);
  bool EditTools();
  bool Explore();
  bool ShowProperties();
  bool EditExternally();
  bool SetWallpaper();
  bool RemoveWallpaper();
  bool ChooseBackgroundColour();
  bool toolIdsBound = false;
  int toolIdsLast = 0;

  // Shows `path` (a folder: its first picture) in the folder tree and the
  // view; an archive is opened in the archive tree (archive mode on), which
  // shows its first picture.
  bool Locate(const wxString& path);
  // Archive mode, the archive at `path` selected in the folder tree and
  // opened in the archive tree; true when a picture of it is shown.
  bool LocateArchive(const wxString& path);
  bool Interrupt();
  // Navigation commands (pvFrameNavigation.cpp).
  bool Navigate(int id);
  bool HistoryBack();
  bool HistoryForward();
  bool HistoryBranch();
  // The tree the navigation commands and the show move: the archive tree in
  // archive mode, else the folder tree's tree control.
  wxTreeCtrl* BrowsingTree() const;
  // Selects the current history entry in the folder tree without
  // recording it again.
  void SelectHistoryEntry();
  // Jumps to history entry `index`, or says `atTheEnd` when it is -1.
  bool JumpInHistory(int index, const wxString& atTheEnd);
  void OnIdle(wxIdleEvent& event);
  // Works off the first explore request; true while more are queued.
  bool ProcessExploreRequest();
  // Works off every queued explore request at once.
  void FinishExplore();
  // Command bodies of the dispatcher (pvFrameCommands.cpp).
  bool Reload();
  bool Escape();
  bool FullScreen();
  bool Rotate(bool clockwise);
  bool Scale();
  bool Zoom(int mode, bool reloadFirst);
  bool Opacity();
  bool SlideShow();
  bool NewDirectory();
  // File commands (pvFrameFileOps.cpp).
  bool FileCommand(int id);
  bool CutOrCopy(bool cut);
  bool Paste();
  bool MoveOrCopyTo(bool move);
  bool Save();
  bool SaveAs();
  // The folder tree's selection, or empty (and said why) where the file
  // commands may not act: on a picture inside an archive.
  wxString FileCommandPath();
  // True (with a beep) while a file operation runs.
  bool RefuseWhileFileOperationRuns();
  // Runs `work` on a worker thread while this thread keeps the window
  // answering, the gauge counting `range` files and Interrupt cancelling.
  pvFileOpResult RunFileOperation(pvFileOperation& operation, int range,
                                  const std::function<pvFileOpResult()>& work);
  void OnCloseDuringFileOperation(wxCloseEvent& event);
  // The files cut or copied on the desktop's clipboard, if it holds any.
  bool ReadDesktopClipboard(wxArrayString* paths, bool* cut);
  bool Rename();
  bool ChooseLanguage();
  bool EditFavorite();
  bool SetZoomStyle(int id, int style);
  bool ToggleSetting(int id, bool* setting);
  bool SetScaleFilter(int id);
  bool AskInterval();
  bool AskMaxConcurrent(int* setting);
  bool ChooseSummaryPosition();
  bool ChooseSummaryColor();
  bool GenerateConfig();
  // The show's end: status (`failure`, else what ended it), flags and full
  // screen (left unless paused).
  void FinishSlideShow(const wxString& failure);
  // Forgets a stopped or paused show: label, paused flag and folders.
  void ResetSlideShow();
  void SetSlideShowLabel(const wxString& label);
  // One step of a running show: the next picture, or what the end of the
  // folder calls for. False when the show has run out; `failure` names a
  // picture that could not be shown.
  bool StepSlideShow(wxString* failure);
  // Locates the show's folder `index`, skipping folders without pictures;
  // false when none of them has one.
  bool LocateSlideShowFolder(int index);
  void ScheduleSlideShowTick();
  void ShowSplash(const wxString& icon);
  void ShowFailure(const wxString& text);
  void DrawSummaryNow();
  void OnSlideShowTimer(wxTimerEvent& event);
  // The tool bitmap size for the window's width and the theme's tool width.
  int ChooseToolBitmapSize(wxToolBar* tools) const;
  void FillToolBar(wxToolBar* tools, int size);
  void ToggleSummary();
  void SetPanelCheck(int id, bool on);
  void CheckMenuItem(int id, bool on);
  void EnableMenuItem(int id, bool enable);

  void OnAbout(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnLoadFinished(wxCommandEvent& event);
  void OnFilesDropped(pvFilesDroppedEvent& event);

  // Drives a running slide show: it looks for an interrupt request every
  // 200 ms and steps once the interval is over.
  wxTimer slideShowTimer;
  wxStopWatch slideShowWatch;
  long slideShowIntervalMs = 0;
  // The picture the show stood on before its last step.
  wxString slideShowLast;
  // The file operation running inside a command, if any.
  pvFileOperation* runningOperation = nullptr;
  bool closeAfterFileOperation = false;
  bool lastOperationCancelled = false;
  wxString lastOperationError;

  wxDECLARE_EVENT_TABLE();
};

#endif
