#include "frame/pvFrame.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvMultipleScrolled.h"
#include "browse/pvVirtualDirCtrl.h"
#include "engine/pvArchiveNaming.h"
#include "engine/pvImageEngine.h"
#include "engine/pvLoadThread.h"
#include "engine/pvTrace.h"
#include "frame/pvAboutDialog.h"
#include "frame/pvCommandIds.h"
#include "frame/pvDroppedFiles.h"
#include "frame/pvFilesDroppedEvent.h"
#include "frame/pvLowerPane.h"
#include "frame/pvMenuBuilder.h"
#include "frame/pvScrolledDropTarget.h"
#include "frame/pvStatusBar.h"
#include "frame/pvTaskBarIcon.h"
#include "frame/pvToolBarSize.h"
#include "resources/pvResources.h"
#include "tasks/pvRescaleMgrDialog.h"
#include "view/pvScrollHandler.h"
#include "view/pvSingleScrolled.h"
#include "webalbum/pvPicasaWebMgrDialog.h"

namespace {

constexpr int kLeftPaneWidth = 250;
constexpr int kLowerPaneHeight = -200;
// The border the sizer leaves around the panes.
constexpr int kBodyBorder = 2;
const wxSize kInitialBodySize(1000, 600);
// The size the program opens the window at: built at it, the tool bar
// chooses its icons' size once instead of again when the window is sized.
const wxSize kInitialFrameSize(1000, 618);

// The first picture directly in `folder`, in the order the folder tree
// lists its files (without regard to case, ties by the exact text); empty
// when it holds none.
wxString FirstPictureOf(const wxString& folder) {
  wxLogNull quiet;
  wxDir dir(folder);
  wxString first;
  wxString name;
  for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
       more; more = dir.GetNext(&name)) {
    if (!IsSupportedFile(name)) continue;
    if (first.empty()) {
      first = name;
      continue;
    }
    const int c = name.CmpNoCase(first);
    if (c < 0 || (c == 0 && name.Cmp(first) < 0)) first = name;
  }
  return first.empty() ? wxString() : wxFileName(folder, first).GetFullPath();
}

// The least a pane that scrolls may have either way: a scrollbar's length
// as the theme draws it (its slider and steppers; GTK allocates none shorter
// and complains of a pane that would need it) and the other scrollbar across.
int ScrolledPaneMinimum() {
  GtkWidget* bar = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, nullptr);
  g_object_ref_sink(bar);
  // A hidden widget measures nothing.
  gtk_widget_show(bar);
  int length = 0, thickness = 0;
  gtk_widget_get_preferred_height(bar, &length, nullptr);
  gtk_widget_get_preferred_width(bar, &thickness, nullptr);
  g_object_unref(bar);
  return std::max(1, length + thickness);
}

bool IsReadableFolder(const wxString& path) { return access(path.fn_str(), R_OK | X_OK) == 0; }

void CheckIn(wxMenu* menu, int id, bool on) {
  if (menu && menu->FindItem(id) && menu->FindItem(id)->IsCheckable()) menu->Check(id, on);
}

void EnableIn(wxMenu* menu, int id, bool enable) {
  if (menu && menu->FindItem(id)) menu->Enable(id, enable);
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(pvFrame, wxFrame)
  EVT_MENU(pvID_ABOUT, pvFrame::OnAbout)
  EVT_MENU(pvID_QUIT, pvFrame::OnQuit)
  EVT_MENU(wxID_ANY, pvFrame::OnMenu)
  EVT_SIZE(pvFrame::OnSize)
  EVT_IDLE(pvFrame::OnIdle)
  EVT_CLOSE(pvFrame::OnClose)
  EVT_COMMAND(wxID_ANY, pvEVT_LOAD_FINISHED, pvFrame::OnLoadFinished)
  EVT_PV_FILES_DROPPED(pvFrame::OnFilesDropped)
wxEND_EVENT_TABLE()
    // clang-format on

    pvFrame::pvFrame(bool pictureFirst)
    : wxFrame(nullptr, wxID_ANY, "Pictova", wxDefaultPosition, kInitialFrameSize,
              wxDEFAULT_FRAME_STYLE, "frame") {
  BuildMenuBar();
  // Looking up the theme's icons is most of the tool bar's cost; blank tools
  // of the same size give the view its final size meanwhile.
  toolIconsPending = pictureFirst;
  if (wxToolBar* old = GetToolBar()) {
    SetToolBar(nullptr);
    delete old;
  }
  BuildToolBar(true);
  pvTrace("[main] pvFrame: menus and tool bar built");

  statusBar = new pvStatusBar(this);
  SetStatusBar(statusBar);

  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(sizer);
  // The sizer gives the body its real size; a start size that holds every
  // pane keeps the trees from being laid out below zero until then.
  mainSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, kInitialBodySize,
                                      wxSP_PERMIT_UNSPLIT, "splitter");
  leftSplitter = new wxSplitterWindow(mainSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_PERMIT_UNSPLIT, "splitter");
  rightSplitter = new wxSplitterWindow(mainSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxSP_PERMIT_UNSPLIT, "splitter");
  mainSplitter->SplitVertically(leftSplitter, rightSplitter, kLeftPaneWidth);
  // The archive tree keeps its height below the folder tree however the
  // window is sized on its way to the screen.
  pvKeepLowerPane(leftSplitter, -kLowerPaneHeight);

  pictureView = new pvSingleScrolled(this, rightSplitter);
  thumbnailPanel = new pvMultipleScrolled(rightSplitter, this);
  rightSplitter->SplitHorizontally(pictureView, thumbnailPanel, kLowerPaneHeight);
  pvTrace("[main] pvFrame: view and thumbnail panel built");
  // Until the view installs a drop target of its own, drops on it reach the
  // frame through this one.
  if (!pictureView->GetDropTarget()) pictureView->SetDropTarget(new pvScrolledDropTarget(this));

  sizer->Add(mainSplitter, 1, wxEXPAND | wxALL, kBodyBorder);
  // No pane is made smaller than its scrollbars, by the sashes or by the
  // window's size.
  paneMinimum = ScrolledPaneMinimum();
  for (wxSplitterWindow* splitter : {mainSplitter, leftSplitter, rightSplitter})
    splitter->SetMinimumPaneSize(paneMinimum);
  UpdateMinimumSize();
  // Keys, clicks and popup-menu commands of the panes reach the dispatcher.
  pvScrollHandler::Install(pictureView, this);
  pvScrollHandler::Install(thumbnailPanel, this);

  SetFilesystemPanel(false);
  SetArchivePanel(false);
  SetThumbnailPanel(false);

  statusBarShown = false;
  summaryShown = false;
  slideShowRunning = false;
  navigatingHistory = false;
  slideShowPaused = false;
  slideShowFolders.clear();
  slideShowFolderIndex = 0;
  history = pvHistory();

  BuildAccelerators();
  trayIcon = new pvTaskBarIcon(this);
  pvTrace("[main] pvFrame: tray icon made");

  pageSetupData.SetPaperId(wxPAPER_A4);
  pageSetupData.SetMarginTopLeft(wxPoint(10, 10));
  pageSetupData.SetMarginBottomRight(wxPoint(10, 10));
  pageSetupData.SetDefaultMinMargins(true);
  wxPrintData& print = pageSetupData.GetPrintData();
  print.SetBin(wxPRINTBIN_DEFAULT);
  print.SetColour(true);
  print.SetQuality(wxPRINT_QUALITY_HIGH);

  slideShowTimer.SetOwner(this);
  Bind(wxEVT_TIMER, &pvFrame::OnSlideShowTimer, this, slideShowTimer.GetId());
  BuildToolsMenu();
  if (!pictureFirst) FinishBuilding();
}

void pvFrame::FinishBuilding() {
  if (built) return;
  built = true;
  // Drawing the program's icon can wait for the picture as well: the
  // desktop shows it wherever it is needed once it is set.
  frameIcon = pvGetResourceIcon("ICON_APP");
  SetIcon(frameIcon);
  dirCtrl = new pvGenericDirCtrl(leftSplitter, this);
  archiveCtrl = new pvVirtualDirCtrl(leftSplitter, this);
  // The folder tree holds its filter choice as well as a tree that scrolls.
  if (wxWindow* choice = dirCtrl->GetFilterListCtrl())
    dirCtrl->SetMinSize(wxSize(
        -1, choice->GetBestSize().GetHeight() + pvGenericDirCtrl::kFilterSpacing + paneMinimum));
  leftSplitter->SplitHorizontally(dirCtrl, archiveCtrl, kLowerPaneHeight);
  UpdateMinimumSize();
  pvTrace("[main] pvFrame: folder and archive trees built");
  // Keys, clicks and popup-menu commands of the trees reach the dispatcher;
  // Page Up and Page Down step through the folder.
  pvScrollHandler::Install(dirCtrl->GetTreeCtrl(), this, true);
  pvScrollHandler::Install(archiveCtrl, this, true);
  // The panel commands run so far set the flags; the trees follow them.
  if (archiveShown) {
    dirCtrl->SwitchFilter(1);
  } else {
    leftSplitter->Unsplit(archiveCtrl);
    dirCtrl->SwitchFilter(0);
  }

  if (toolIconsPending) {
    toolIconsPending = false;
    if (wxToolBar* tools = GetToolBar()) {
      pvSetToolBarIcons(tools, tools->GetToolBitmapSize().GetWidth());
      pvTrace("[main] pvFrame: tool icons set");
    }
  }
  CreateManagers();
  pvTrace("[main] pvFrame: task managers made");
}

pvFrame::~pvFrame() {
  slideShowTimer.Stop();
  for (wxWindow* pane : {static_cast<wxWindow*>(dirCtrl ? dirCtrl->GetTreeCtrl() : nullptr),
                         static_cast<wxWindow*>(archiveCtrl), static_cast<wxWindow*>(pictureView),
                         static_cast<wxWindow*>(thumbnailPanel)})
    pvScrollHandler::Uninstall(pane);
  // The loader posts to this window; nothing may reach it once it is gone.
  if (wxTheApp) {
    pvApp& app = wxGetApp();
    if (app.loadThread) app.loadThread->DetachTarget();
  }
  if (trayIcon) trayIcon->Destroy();
  trayIcon = nullptr;
}

// ---------------------------------------------------------------------------
// Places and windows the commands share

bool pvFrame::Locate(const wxString& path) {
  if (path.empty() || !pictureView) return false;
  if (!LeaveEditsFor(path)) return false;
  FinishExplore();
  if (!wxFileName::DirExists(path) && wxFileName::FileExists(path) && !IsSupportedFile(path) &&
      pvIsArchiveName(path))
    return LocateArchive(path);
  // Anything else is shown by the folder tree, which lists pictures only
  // outside archive mode.
  if (archiveShown) SetArchivePanel(false);
  wxString picture;
  if (wxFileName::DirExists(path)) {
    if (!IsReadableFolder(path)) {
      if (dirCtrl) dirCtrl->LocatePath(path);
      SetStatusText(wxString::Format(_("Cannot read the folder %s."), path), 0);
      wxBell();
      return false;
    }
    picture = FirstPictureOf(path);
  } else if (wxFileName::FileExists(path) && IsSupportedFile(path)) {
    picture = path;
  }
  if (picture.empty()) {
    // Not a picture the view can show at once: the tree finds what there is.
    return dirCtrl && dirCtrl->LocatePath(path);
  }
  // The picture comes first; the tree is filled and revealed level by level
  // on the following idle cycles, so a folder of many thousand files never
  // keeps it waiting.
  const bool shown = pictureView->ShowPicture(picture, false, false);
  QueueExplore(picture);
  SetStatusText(_("Exploring the file in Filesystem Panel..."), 0);
  return shown;
}

namespace {

// What a window manager's frame may take of a window's size, at most.
constexpr int kFrameAllowance = 80;

// Minimize on a window not shown yet: the size it was given while hidden,
// asked for again once the window is on the screen; iconified once the
// window system has answered that request.
struct pvIconizeWhenMapped {
  pvFrame* frame;
  wxSize size;
};

void DeleteIconizeRequest(gpointer data, GClosure*) {
  delete static_cast<pvIconizeWhenMapped*>(data);
}

gboolean IconizeWhenSized(GtkWidget* widget, GdkEventConfigure* configure, gpointer data) {
  const pvIconizeWhenMapped asked = *static_cast<pvIconizeWhenMapped*>(data);
  // Other requests answered meanwhile (the move that centres the window)
  // bring configure events of their own; only the size counts, less what a
  // window manager's frame takes of it.
  if (configure && (configure->width < asked.size.GetWidth() - kFrameAllowance ||
                    configure->height < asked.size.GetHeight() - kFrameAllowance))
    return FALSE;
  // Frees `data`.
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(IconizeWhenSized), data);
  asked.frame->Iconize(true);
  return FALSE;
}

gboolean SizeWhenMapped(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* asked = new pvIconizeWhenMapped(*static_cast<pvIconizeWhenMapped*>(data));
  // Frees `data`.
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(SizeWhenMapped), data);
  g_signal_connect_data(widget, "configure-event", G_CALLBACK(IconizeWhenSized), asked,
                        DeleteIconizeRequest, GConnectFlags(0));
  // The toolkit's own record of the size may already say so while the
  // window is smaller: it is asked for in two steps so that it is sent.
  asked->frame->SetSize(asked->size - wxSize(1, 1));
  asked->frame->SetSize(asked->size);
  return FALSE;
}

}  // namespace

// Under a window manager the toolkit holds a window back when it is shown,
// as long as it has not learnt how large the frame the manager draws around
// windows is (the first window a process shows), until the manager says, so
// that frame and window together keep the size asked for. The window is
// realized 2 x 1 pixels meanwhile, and once it is shown GTK lays it out at
// that size before the manager's resize arrives: tool bar, menu bar, trees
// and status fields sized below zero, each with a critical or warning, and
// pixman's "*** BUG ***", on stderr. A size given as a client size is one the
// toolkit keeps as it is (the manager's frame goes around it) and it shows
// such a window at once, at that size: the first show gives the window its
// own client size, which changes nothing on a bare X server.
bool pvFrame::Show(bool show) {
  if (show && !shownBefore) {
    shownBefore = true;
    SetClientSize(GetClientSize());
  }
  return wxFrame::Show(show);
}

void pvFrame::UpdateMinimumSize() {
  // Room for every pane at its least with all of them shown: the trees beside
  // the view, the archive tree below the folder tree and the thumbnails below
  // the view.
  const int tree = std::max(paneMinimum, dirCtrl ? dirCtrl->GetMinHeight() : 0);
  const int left = tree + leftSplitter->GetSashSize() + paneMinimum;
  const int right = 2 * paneMinimum + rightSplitter->GetSashSize();
  const int width = 2 * paneMinimum + mainSplitter->GetSashSize();
  SetMinClientSize(wxSize(width, std::max(left, right)) + wxSize(2, 2) * kBodyBorder);
}

bool pvFrame::LocateArchive(const wxString& path) {
  // Archives are listed and shown by the archive tree, which only archive
  // mode shows; the folder tree then lists archives instead of pictures.
  if (!archiveShown) SetArchivePanel(true);
  if (!dirCtrl || !archiveCtrl) return false;
  const wxString before = dirCtrl->GetFilePath();
  // Selecting the archive in the folder tree opens it in the archive tree,
  // which shows its first picture; an archive already selected there is
  // opened again, as a second "Open with" of it asks.
  dirCtrl->SetPath(path);
  if (dirCtrl->GetFilePath() != path || before == path) archiveCtrl->OpenArchive(path);
  dirCtrl->RevealSelection();
  return pictureView && !pictureView->GetLocation().empty() &&
         pictureView->GetLocation() == CurrentLocation(true, true);
}

void pvFrame::Minimize(bool toTray) {
  if (toTray && trayIcon) {
    trayIcon->SetIcon(frameIcon, "Pictova");
    Hide();
    return;
  }
  if (IsShown()) {
    Iconize(true);
    return;
  }
  // A window that goes to the screen iconified never gets the size it was
  // given while hidden: a window manager keeps it at its natural (smallest)
  // size, and a size asked for while it is iconic is lost too. So it is
  // shown normally first, given its size again once it is on the screen
  // and iconified then.
  auto* asked = new pvIconizeWhenMapped{this, GetSize()};
  Show();
  g_signal_connect_data(GetHandle(), "map-event", G_CALLBACK(SizeWhenMapped), asked,
                        DeleteIconizeRequest, GConnectFlags(0));
}

// ---------------------------------------------------------------------------
// Bars

void pvFrame::BuildMenuBar() {
  if (wxMenuBar* old = GetMenuBar()) {
    SetMenuBar(nullptr);
    delete old;
  }
  SetMenuBar(pvCreateMainMenuBar());
}

void pvFrame::BuildToolBar(bool create) {
  if (create) CreateToolBar(wxNO_BORDER | wxTB_FLAT | wxTB_HORIZONTAL, wxID_ANY, "toolbar");
  wxToolBar* tools = GetToolBar();
  const wxRecursionGuard guard(buildingToolBar);
  if (!tools || guard.IsInside()) return;

  int size = ChooseToolBitmapSize(tools);
  // A new toolbar already reports a bitmap size before it holds any tool.
  if (size == tools->GetToolBitmapSize().GetWidth() && tools->GetToolsCount() > 0) return;
  if (tools->GetToolsCount() == 0) {
    // Until a tool is shown only assumed widths are known; a probe of two
    // tools tells the theme's real ones for the price of a few, instead of
    // filling the whole bar at a guess and filling it again.
    int extra = 0, separation = 0;
    if (pvProbeToolBar(tools, size, &extra, &separation, !toolIconsPending))
      size = pvChooseToolBitmapSize(GetClientSize().GetWidth(), extra, separation);
  }
  FillToolBar(tools, size);
  // The first filling shows how wide the theme really makes a tool; the
  // size chosen before, with assumed widths, may not fit.
  const int measured = ChooseToolBitmapSize(tools);
  if (measured != size) FillToolBar(tools, measured);
}

int pvFrame::ChooseToolBitmapSize(wxToolBar* tools) const {
  int extra = tools->GetToolSize().GetWidth() - tools->GetToolBitmapSize().GetWidth();
  int separation = tools->GetToolSeparation();
  pvMeasureToolBar(tools, &extra, &separation);
  return pvChooseToolBitmapSize(GetClientSize().GetWidth(), extra, separation);
}

void pvFrame::FillToolBar(wxToolBar* tools, int size) {
  pvTrace(wxString::Format("[main] pvFrame: filling the tool bar with %d-pixel tools", size));
  pvFillToolBar(tools, size, !toolIconsPending);
  tools->Realize();
  pvApp& app = wxGetApp();
  tools->EnableTool(pvID_SAVE, app.IsModified() && !archiveShown);
  tools->EnableTool(pvID_INTERRUPT, app.IsInterruptible());
  tools->ToggleTool(pvID_PANEL_FILESYSTEM, filesystemShown);
  tools->ToggleTool(pvID_PANEL_ARCHIVE, archiveShown);
  tools->ToggleTool(pvID_PANEL_THUMBNAIL, thumbnailShown);
}

void pvFrame::BuildAccelerators() {
  const wxAcceleratorTable table = pvCreateAccelerators();
  SetAcceleratorTable(table);
}

void pvFrame::CreateManagers() {
  // The manager dialogs refresh their own texts once they exist; while one
  // is missing, the commands that would show or configure it are off.
  if (!rescaleManager)
    rescaleManager = new pvRescaleMgrDialog(this, pvID_RESCALE_MANAGER, this,
                                            wxGetApp().settings.rescaleMaxConcurrent);
  else
    static_cast<pvRescaleMgrDialog*>(rescaleManager)->RebuildTexts();
  if (!webAlbumManager)
    webAlbumManager = new pvPicasaWebMgrDialog(this, pvID_WEBALBUM_MANAGER, this,
                                               wxGetApp().settings.picasaWebMaxConcurrent);
  else
    static_cast<pvPicasaWebMgrDialog*>(webAlbumManager)->RebuildTexts();
  EnableManagerCommands();
}

void pvFrame::EnableManagerCommands() {
  EnableMenuItem(pvID_RESCALE_MANAGER, rescaleManager != nullptr);
  EnableMenuItem(pvID_RESCALE_MAX_CONCURRENT, rescaleManager != nullptr);
  EnableMenuItem(pvID_WEBALBUM_MANAGER, webAlbumManager != nullptr);
  EnableMenuItem(pvID_WEBALBUM_MAX_CONCURRENT, webAlbumManager != nullptr);
}

wxString pvFrame::GetTaskSourceFolder() {
  return dirCtrl ? dirCtrl->GetCurrentDirectory() : wxString();
}

int pvFrame::GetTaskScaleFilter() const { return wxGetApp().settings.scaleFilter; }

void pvFrame::UpdateMenuStates() {
  pvApp& app = wxGetApp();
  const pvSettings& settings = app.settings;

  SetPanelCheck(pvID_PANEL_FILESYSTEM, filesystemShown);
  SetPanelCheck(pvID_PANEL_ARCHIVE, archiveShown);
  SetPanelCheck(pvID_PANEL_THUMBNAIL, thumbnailShown);
  CheckMenuItem(pvID_SUMMARY, summaryShown);

  // Save, Save As and Interrupt follow the application flags, which are all
  // off at start-up; a rebuild while one is set must not switch it off.
  const bool modified = app.IsModified() && !archiveShown;
  const bool selected = app.IsFileSelected() && !archiveShown;
  EnableMenuItem(pvID_SAVE, modified);
  EnableMenuItem(pvID_SAVE_AS, selected);
  EnableMenuItem(pvID_INTERRUPT, app.IsInterruptible());
  const bool transparency = CanSetTransparent();
  if (transparency && pictureView) EnableMenuItem(pvID_OPACITY, pictureView->CanSetTransparent());
  EnableMenuItem(pvID_GENERATE_CONFIG, !app.configPresent);

  if (wxToolBar* tools = GetToolBar()) {
    if (tools->FindById(pvID_SAVE)) tools->EnableTool(pvID_SAVE, modified);
    if (tools->FindById(pvID_INTERRUPT)) tools->EnableTool(pvID_INTERRUPT, app.IsInterruptible());
  }

  int style = pvID_STYLE_AUTO_FIT;
  if (settings.fixedStyle == -4)
    style = pvID_STYLE_FIXED_SCALE;
  else if (settings.fixedStyle == -2)
    style = pvID_STYLE_EXTEND;
  else if (settings.fixedStyle == -1)
    style = pvID_STYLE_FIT;
  CheckMenuItem(style, true);
  CheckMenuItem(pvID_FIXED_ROTATION, settings.fixedRotation);
  CheckMenuItem(pvID_FIXED_LEFTTOP, settings.fixedLeftTop);
  CheckMenuItem(pvID_LOAD_COMPLETELY, settings.loadCompletely);
  CheckMenuItem(pvID_PREFETCH, settings.prefetch);
  CheckMenuItem(pvID_SLIDE_REPEAT, settings.slideShowRepeat);
  CheckMenuItem(CommandFromScaleFilter(settings.scaleFilter), true);

  if (pictureView && pictureView->contextMenu) {
    wxMenu* popup = pictureView->contextMenu;
    EnableIn(popup, pvID_SAVE, modified);
    EnableIn(popup, pvID_SAVE_AS, selected);
    if (transparency) EnableIn(popup, pvID_OPACITY, pictureView->CanSetTransparent());
    CheckIn(popup, pvID_SUMMARY, summaryShown);
  }
  if (built)
    CreateManagers();
  else
    EnableManagerCommands();
}

void pvFrame::EnableCommand(int id, bool enable) {
  EnableMenuItem(id, enable);
  if (wxToolBar* tools = GetToolBar())
    if (tools->FindById(id)) tools->EnableTool(id, enable);
  if (pictureView) EnableIn(pictureView->contextMenu, id, enable);
  if (dirCtrl) EnableIn(dirCtrl->contextMenu, id, enable);
}

void pvFrame::RebuildTexts() {
  BuildMenuBar();
  // A translation may move a menu accelerator.
  BuildAccelerators();
  BuildToolBar(false);
  if (wxToolBar* tools = GetToolBar()) pvRetranslateToolBar(tools);
  CreateManagers();
  if (dirCtrl) dirCtrl->BuildContextMenu();
  if (pictureView) pictureView->BuildContextMenu();
  BuildToolsMenu();
  UpdateMenuStates();
}

void pvFrame::CheckMenuItem(int id, bool on) {
  if (wxMenuBar* bar = GetMenuBar())
    if (wxMenuItem* item = bar->FindItem(id))
      if (item->IsCheckable()) item->Check(on);
}

void pvFrame::EnableMenuItem(int id, bool enable) {
  if (wxMenuBar* bar = GetMenuBar())
    if (bar->FindItem(id)) bar->Enable(id, enable);
}

void pvFrame::SetPanelCheck(int id, bool on) {
  CheckMenuItem(id, on);
  if (wxToolBar* tools = GetToolBar())
    if (tools->FindById(id)) tools->ToggleTool(id, on);
}

// ---------------------------------------------------------------------------
// Panels

void pvFrame::SetFilesystemPanel(bool show) {
  if (IsFullScreen()) return;
  filesystemShown = show;
  if (show) {
    mainSplitter->SplitVertically(leftSplitter, rightSplitter, kLeftPaneWidth);
    leftSplitter->SetSashGravity(1.0);
  } else {
    mainSplitter->Unsplit(leftSplitter);
  }
  SetPanelCheck(pvID_PANEL_FILESYSTEM, show);
}

void pvFrame::SetArchivePanel(bool show) {
  if (IsFullScreen()) return;
  if (thumbnailShown && thumbnailPanel) thumbnailPanel->ClearAll();
  archiveShown = show;
  if (show) {
    SetFilesystemPanel(true);
    // Without the trees yet, FinishBuilding splits the pane as this says.
    if (dirCtrl && archiveCtrl)
      leftSplitter->SplitHorizontally(dirCtrl, archiveCtrl, kLowerPaneHeight);
    leftSplitter->SetSashGravity(1.0);
  } else if (archiveCtrl) {
    leftSplitter->Unsplit(archiveCtrl);
  }
  if (dirCtrl) dirCtrl->SwitchFilter(show ? 1 : 0);
  SetPanelCheck(pvID_PANEL_ARCHIVE, show);
}

void pvFrame::SetThumbnailPanel(bool show) {
  if (IsFullScreen()) return;
  thumbnailShown = show;
  if (show) {
    rightSplitter->SplitHorizontally(pictureView, thumbnailPanel, kLowerPaneHeight);
    // The thumbnails keep their height when the window changes size, the
    // picture takes the difference; so also when the panes come back while
    // the window is still on its way out of a full screen.
    rightSplitter->SetSashGravity(1.0);
  } else {
    rightSplitter->Unsplit(thumbnailPanel);
  }
  SetPanelCheck(pvID_PANEL_THUMBNAIL, show);
}

void pvFrame::ShowPanels(bool withTree, bool withArchive) {
  if (withTree) {
    SetFilesystemPanel(true);
    return;
  }
  SetFilesystemPanel(false);
  if (withArchive) SetArchivePanel(true);
}

void pvFrame::SetStatusBarShown(bool show) {
  statusBarShown = show;
  if (pictureView) CheckIn(pictureView->contextMenu, pvID_FULLSCREEN_STATUS_BAR, show);
  if (!statusBar) return;
  if (show) {
    statusBar->Show();
    PositionStatusBar();
    SendSizeEvent();
    statusBar->Refresh();
  } else {
    const wxRect area = statusBar->GetRect();
    statusBar->Hide();
    SendSizeEvent();
    RefreshRect(area);
  }
}

// ---------------------------------------------------------------------------
// Places

wxString pvFrame::CurrentLocation(bool location, bool wantFile) const {
  const pvApp& app = wxGetApp();
  if (app.suppressShow) return pictureView ? pictureView->GetLocation() : wxString();
  if (archiveShown)
    return archiveCtrl ? archiveCtrl->GetItemLocation(location, wantFile) : wxString();
  if (!dirCtrl) return wxString();
  return wantFile ? dirCtrl->GetFilePath() : dirCtrl->GetPath();
}

void pvFrame::ReloadTreeAt(const wxString& path, bool recreate, const wxArrayString& changed) {
  if (!dirCtrl) return;
  const wxString folder = wxFileName(path).GetPath();
  // The selection moves while the tree is re-read; none of those moves may
  // refill the thumbnail panel.
  const bool thumbnails = thumbnailShown;
  thumbnailShown = false;
  if (recreate) {
    dirCtrl->ReCreateTree();
  } else {
    // Every folder the command changed, wherever the tree shows it: a file
    // moved away must not stay listed where it was.
    wxArrayString folders = changed;
    folders.push_back(folder);
    // A folder reloaded by itself is read again too.
    if (wxFileName::DirExists(path)) folders.push_back(path);
    for (const wxString& each : folders) dirCtrl->RefreshFolder(each);
  }
  thumbnailShown = thumbnails;
  dirCtrl->ExpandPath(thumbnailShown ? folder : path);
}

// ---------------------------------------------------------------------------
// About

void pvFrame::ShowAbout() {
  pvAboutDialog dialog(this);
  dialog.ShowModal();
}

// ---------------------------------------------------------------------------
// Events

void pvFrame::OnAbout(wxCommandEvent&) { ShowAbout(); }

void pvFrame::OnQuit(wxCommandEvent&) {
  if (wxWindow* main = wxGetApp().GetFrame()) main->Close(false);
}

void pvFrame::OnMenu(wxCommandEvent& event) {
  // Keys reach the commands through the accelerator table, which knows
  // nothing of disabled items: what the menu bar shows disabled does not run.
  if (wxMenuBar* bar = GetMenuBar())
    if (wxMenuItem* item = bar->FindItem(event.GetId()))
      if (!item->IsEnabled()) return;
  Action(event.GetId());
}

void pvFrame::OnSize(wxSizeEvent& event) {
  if (!IsBeingDeleted()) BuildToolBar(false);
  event.Skip();
}

void pvFrame::OnClose(wxCloseEvent& event) {
  // Rescale tasks still at work are not dropped without asking.
  if (event.CanVeto() && rescaleManager &&
      !static_cast<pvManagerDialog*>(rescaleManager)->ConfirmQuit()) {
    event.Veto();
    return;
  }
  pvApp& app = wxGetApp();
  if (app.IsInterruptible()) Action(pvID_INTERRUPT);
  app.quitting = true;
  if (!IsShown() && trayIcon) trayIcon->RemoveIcon();
  for (wxDialog** manager : {&rescaleManager, &webAlbumManager}) {
    if (!*manager) continue;
    (*manager)->Hide();
    (*manager)->Destroy();
    *manager = nullptr;
  }
  // The close may come from the icon's own menu: let it go once its event
  // is over.
  if (trayIcon) trayIcon->Destroy();
  trayIcon = nullptr;
  event.Skip();
}

void pvFrame::OnLoadFinished(wxCommandEvent& event) {
  const wxString path = event.GetString();
  if (pictureView && path == CurrentLocation(true, true))
    pictureView->ShowPicture(path, archiveShown, true);
}

void pvFrame::OnFilesDropped(pvFilesDroppedEvent& event) {
  if (wxGetApp().quitting) return;
  const wxArrayString files = pvExpandDroppedFiles(event.GetFiles());
  if (!files.empty()) Locate(files[0]);
  if (files.size() > 1 && !thumbnailShown) SetThumbnailPanel(true);
  if (thumbnailShown && thumbnailPanel && !files.empty()) thumbnailPanel->AddThumbs(files);
}
