// The slide show: started, paused and continued by the slide-show command,
// stepped by a timer from the event loop so that every command, key and
// paint is handled between two pictures.

#include <wx/image.h>
#include <wx/menu.h>
#include <wx/splash.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/pvApp.h"
#include "app/pvPrompts.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvVirtualDirCtrl.h"
#include "engine/pvImageEngine.h"
#include "engine/pvTrace.h"
#include "frame/pvCommandIds.h"
#include "frame/pvCommandRules.h"
#include "frame/pvFrame.h"
#include "resources/pvResources.h"
#include "view/pvSingleScrolled.h"

namespace {

// The longest wait between two looks at the interrupt request.
constexpr long kSlideShowSliceMs = 200;
constexpr int kSplashSize = 64;
constexpr int kSplashMs = 2000;

const char* const kSlideShowLabel = wxTRANSLATE("&Slide Show\tSPACE");
const char* const kPauseSlideShowLabel = wxTRANSLATE("Pause &Slide Show\tSPACE");
const char* const kContinueSlideShowLabel = wxTRANSLATE("Continue &Slide Show\tSPACE");

// A stored folder and the tree's folder name the same place even when only
// the stored one ends with a separator.
bool SameFolder(const wxString& stored, const wxString& current) {
  wxString folder = stored;
  if (folder.length() > 1 && folder.EndsWith("/") && !current.EndsWith("/")) folder.RemoveLast();
  return folder == current;
}

}  // namespace

bool pvFrame::SlideShow() {
  pvApp& app = wxGetApp();
  FinishExplore();
  if (archiveShown) {
    if (!archiveCtrl || archiveCtrl->GetItemLocation(true, true).empty()) {
      SetStatusText(_("Please select a picture."), 0);
      return true;
    }
  } else if (dirCtrl) {
    if (slideShowFolders.empty()) {
      if (dirCtrl->GetFilePath().empty()) {
        SetStatusText(_("Please select a picture."), 0);
        return true;
      }
      slideShowFolders.push_back(dirCtrl->GetCurrentDirectory());
      slideShowFolderIndex = 0;
    }
    if (slideShowFolderIndex < 0 || slideShowFolderIndex >= int(slideShowFolders.size()))
      slideShowFolderIndex = 0;
    if (!SameFolder(slideShowFolders[slideShowFolderIndex], dirCtrl->GetCurrentDirectory())) {
      // A folder without pictures would leave a folder selected, and the
      // next step would walk into its parent's files.
      if (!LocateSlideShowFolder(slideShowFolderIndex)) {
        SetStatusText(_("Please select a picture."), 0);
        return true;
      }
      wxSafeYield(nullptr, true);
    }
  }

  switch (pvDecideSlideShow(IsFullScreen(), slideShowRunning)) {
    case pvSlideShowStep::pause:
      wxSafeYield(nullptr, true);
      ShowSplash("ICON_INTERRUPT");
      Action(pvID_INTERRUPT);
      slideShowPaused = true;
      SetSlideShowLabel(_(kContinueSlideShowLabel));
      return true;
    case pvSlideShowStep::resume:
      wxSafeYield(nullptr, true);
      ShowSplash("ICON_RIGHT");
      if (pictureView) pictureView->SetFocus();
      return StartSlideShow(app.settings.slideShowInterval);
    case pvSlideShowStep::stop:
      Action(pvID_INTERRUPT);
      return true;
    case pvSlideShowStep::start:
      if (!app.executingCommand) {
        if (AskPositiveNumber(_("Please input interval in second:"), _("Interval"),
                              app.settings.slideShowInterval, 0, 60) == -1)
          return false;
        // Chosen here, the interval is the user's to keep.
        app.settings.fileSlideShowInterval.reset();
      }
      if (pictureView) {
        pictureView->SetFullScreen(true);
        pictureView->SetFocus();
      }
      Action(pvID_RELOAD);
      wxSafeYield(nullptr, true);
      if (pictureView) pictureView->SetBlankCursor(true);
      return StartSlideShow(app.settings.slideShowInterval);
  }
  return true;
}

bool pvFrame::StartSlideShow(int interval) {
  pvApp& app = wxGetApp();
  if (app.quitting) return false;
  slideShowRunning = true;
  slideShowPaused = false;
  SetSlideShowLabel(_(kPauseSlideShowLabel));
  // A request meant for an operation that has ended is not this show's.
  app.SetInterruptRequested(false);
  app.SetInterruptible(true);
  // Also when the show continues, or starts in a full screen the command
  // line asked for: no pointer over the pictures.
  if (IsFullScreen() && pictureView) pictureView->SetBlankCursor(true);
  slideShowLast = CurrentLocation(false, true);
  slideShowIntervalMs = std::max(0, interval) * 1000L;
  pvTrace(wxString::Format("%s SlideShow: started at %s, interval %d s", ThreadTag(), slideShowLast,
                           interval));
  slideShowWatch.Start();
  ScheduleSlideShowTick();
  return true;
}

void pvFrame::ScheduleSlideShowTick() {
  const long remaining = slideShowIntervalMs - slideShowWatch.Time();
  slideShowTimer.StartOnce(int(std::clamp(remaining, 1L, kSlideShowSliceMs)));
}

void pvFrame::OnSlideShowTimer(wxTimerEvent&) {
  if (!slideShowRunning) return;
  pvApp& app = wxGetApp();
  if (app.IsInterruptRequested()) {
    FinishSlideShow(wxString());
    return;
  }
  if (slideShowWatch.Time() < slideShowIntervalMs) {
    ScheduleSlideShowTick();
    return;
  }
  wxString failure;
  if (!StepSlideShow(&failure) || app.IsInterruptRequested() || !failure.empty()) {
    FinishSlideShow(failure);
    return;
  }
  // The next interval starts once this picture is on the screen.
  slideShowWatch.Start();
  ScheduleSlideShowTick();
}

bool pvFrame::StepSlideShow(wxString* failure) {
  FinishExplore();
  const pvSettings& settings = wxGetApp().settings;
  wxTreeCtrl* tree = BrowsingTree();
  if (!tree) return false;
  pvTrace(wxString::Format("%s SlideShow: next after %s", ThreadTag(), slideShowLast));
  MoveInTree(tree, pvID_NEXT_IN_DIR);

  if (CurrentLocation(false, true) == slideShowLast) {
    // The folder has run out.
    if (archiveShown) {
      if (!settings.slideShowRepeat) return false;
      MoveInTree(tree, pvID_FIRST_IN_DIR);
    } else {
      const pvSlideShowEnd end = pvDecideSlideShowEnd(
          int(slideShowFolders.size()), slideShowFolderIndex, settings.slideShowRepeat);
      switch (end.step) {
        case pvSlideShowEndStep::stop:
          return false;
        case pvSlideShowEndStep::firstInFolder:
          MoveInTree(tree, pvID_FIRST_IN_DIR);
          break;
        case pvSlideShowEndStep::locateFolder:
          if (!LocateSlideShowFolder(end.folderIndex)) return false;
          break;
      }
    }
  }
  slideShowLast = CurrentLocation(false, true);
  // The toolkit would paint at its next frame, tens of milliseconds later
  // on a full screen; the show's picture is due now.
  if (pictureView) pictureView->Update();

  // A picture that cannot be shown ends the show, naming the picture: the
  // user would otherwise see the one before it for a whole interval and
  // never learn why the show stopped.
  // A damaged picture that is shown all the same ends it too, saying what
  // is wrong with it.
  const wxString location = CurrentLocation(true, true);
  if (pictureView && !location.empty() && pictureView->GetLocation() == location) {
    if (!pictureView->GetBitmap())
      *failure = wxString::Format(_("The slide show has stopped: %s cannot be shown."), location);
    else if (!pictureView->GetProblem().empty())
      *failure = wxString::Format(_("The slide show has stopped at %s: %s"), location,
                                  pictureView->GetProblem());
  }
  return true;
}

bool pvFrame::LocateSlideShowFolder(int index) {
  if (!dirCtrl) return false;
  const int count = int(slideShowFolders.size());
  const bool repeat = wxGetApp().settings.slideShowRepeat;
  for (int tries = 0; tries < count; ++tries) {
    int at = index + tries;
    if (at >= count) {
      if (!repeat) return false;
      at %= count;
    }
    slideShowFolderIndex = at;
    if (dirCtrl->LocatePath(slideShowFolders[at])) return true;
  }
  return false;
}

void pvFrame::FinishSlideShow(const wxString& failure) {
  slideShowTimer.Stop();
  pvApp& app = wxGetApp();
  if (app.IsInterruptRequested()) {
    // The window is going: nothing of it may be touched any more.
    if (app.quitting) return;
    SetStatusText(failure.empty() ? _("Interrupted by user.") : failure, 0);
    app.SetInterruptRequested(false);
  } else {
    SetStatusText(failure, 0);
  }
  app.SetInterruptible(false);
  if (IsFullScreen() && !slideShowPaused && pictureView) pictureView->SetFullScreen(false);
  slideShowRunning = false;
  pvTrace(wxString::Format("%s SlideShow: ended", ThreadTag()));
}

void pvFrame::ResetSlideShow() {
  slideShowPaused = false;
  SetSlideShowLabel(_(kSlideShowLabel));
  slideShowFolders.clear();
  slideShowFolderIndex = 0;
}

void pvFrame::SetSlideShowLabel(const wxString& label) {
  if (wxMenuBar* bar = GetMenuBar())
    if (bar->FindItem(pvID_SLIDE_SHOW)) bar->SetLabel(pvID_SLIDE_SHOW, label);
  if (pictureView && pictureView->contextMenu)
    if (pictureView->contextMenu->FindItem(pvID_SLIDE_SHOW))
      pictureView->contextMenu->SetLabel(pvID_SLIDE_SHOW, label);
}

void pvFrame::ShowSplash(const wxString& icon) {
  wxImage image = pvGetResourceBitmap(icon).ConvertToImage();
  if (!image.IsOk()) return;
  image.Rescale(kSplashSize, kSplashSize, wxIMAGE_QUALITY_HIGH);
  // The splash closes and deletes itself when its time is up.
  new wxSplashScreen(wxBitmap(image), wxSPLASH_CENTRE_ON_PARENT | wxSPLASH_TIMEOUT, kSplashMs, this,
                     wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP);
}
