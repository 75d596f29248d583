// Moving the trees' selection for the user: the directory and tree
// commands, the navigation history and the explore requests that reveal a
// picture shown from outside (the command line) one folder level per idle
// cycle.

#include <wx/statusbr.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvVirtualDirCtrl.h"
#include "engine/pvImageEngine.h"
#include "engine/pvTrace.h"
#include "frame/pvCommandIds.h"
#include "frame/pvExploreRequest.h"
#include "frame/pvFrame.h"
#include "frame/pvTreeNavigation.h"
#include "view/pvSingleScrolled.h"
#include "view/pvViewMath.h"

bool pvFrame::MoveInTree(wxTreeCtrl* tree, int id) {
  if (!tree) return false;
  const wxTreeItemId target = pvTreeMoveTarget(*tree, id);
  if (!target.IsOk()) return false;
  tree->SelectItem(target);
  // A hidden tree (full screen, a show) is revealed when it is shown again;
  // scrolling it now would only lay it out for nothing.
  if (tree->IsShownOnScreen()) tree->EnsureVisible(target);
  return true;
}

bool pvFrame::Navigate(int id) {
  // A move during a show pauses it (in full screen) or stops it first.
  if (slideShowRunning) Action(pvID_SLIDE_SHOW);
  // A tree that is still being revealed would move from the wrong place.
  FinishExplore();
  return MoveInTree(BrowsingTree(), id);
}

wxTreeCtrl* pvFrame::BrowsingTree() const {
  if (archiveShown) return archiveCtrl;
  return dirCtrl ? dirCtrl->GetTreeCtrl() : nullptr;
}

// ---------------------------------------------------------------------------
// History

void pvFrame::RecordHistory(const wxString& path) {
  if (navigatingHistory) return;
  history.Record(path);
}

void pvFrame::JumpToHistory(int index) {
  if (history.MoveTo(index)) SelectHistoryEntry();
}

void pvFrame::SelectHistoryEntry() {
  if (!dirCtrl) return;
  navigatingHistory = true;
  dirCtrl->LocatePath(history.Current());
  navigatingHistory = false;
}

bool pvFrame::JumpInHistory(int index, const wxString& atTheEnd) {
  if (index < 0)
    SetStatusText(atTheEnd, 0);
  else
    JumpToHistory(index);
  return true;
}

bool pvFrame::HistoryBack() {
  // A picture still being revealed is recorded first, so the step starts
  // from it.
  FinishExplore();
  return JumpInHistory(history.BackIndex(), _("This is the first in history."));
}

bool pvFrame::HistoryForward() {
  FinishExplore();
  return JumpInHistory(history.ForwardIndex(), _("This is the last in history."));
}

bool pvFrame::HistoryBranch() {
  FinishExplore();
  if (!history.SwapBranch()) {
    SetStatusText(_("No branch before this in history."), 0);
    return true;
  }
  SelectHistoryEntry();
  return true;
}

// ---------------------------------------------------------------------------
// Explore requests

void pvFrame::QueueExplore(const wxString& path) {
  pvExploreRequest request;
  request.more = 1;
  request.verb = "explore";
  request.path = path;
  wxGetApp().exploreRequests.push_back(request.Format());
  // The view shows the picture from now on; until the tree has reached it,
  // the commands must act on that picture and not on the tree's old place.
  wxGetApp().suppressShow = true;
}

void pvFrame::FinishExplore() {
  while (ProcessExploreRequest()) {
  }
}

bool pvFrame::ProcessExploreRequest() {
  pvApp& app = wxGetApp();
  if (app.exploreRequests.empty() || app.processingExplore) return false;
  app.processingExplore = true;
  pvExploreRequest request;
  if (pvExploreRequest::Parse(app.exploreRequests[0], &request)) {
    wxBusyCursor busy;
    if (request.verb == "explore") {
      app.suppressShow = true;
      const wxArrayString levels = pvExploreLocateRequests(request.path);
      app.exploreRequests.insert(app.exploreRequests.begin() + 1, levels.begin(), levels.end());
      if (levels.empty()) app.suppressShow = false;
    } else if (request.verb == "locate") {
      if (dirCtrl) dirCtrl->SetPath(request.path);
      if (request.more == 0) {
        app.suppressShow = false;
        if (dirCtrl) dirCtrl->RevealSelection();
        // The status bar said the tree was being searched; now it names the
        // picture again.
        if (pictureView && !pictureView->GetLocation().empty())
          SetStatusText(
              pvLocationStatusText(pictureView->GetLocation(), pictureView->IsInArchive()), 0);
        pvTrace(wxString::Format("%s Explore: reached %s", ThreadTag(), request.path));
      }
    }
  }
  app.exploreRequests.erase(app.exploreRequests.begin());
  app.processingExplore = false;
  return !app.exploreRequests.empty();
}

void pvFrame::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (wxGetApp().quitting) return;
  if (ProcessExploreRequest()) event.RequestMore();
}
