#include "browse/pvMultipleScrolled.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

#include "browse/pvThumbButton.h"
#include "browse/pvThumbnailCache.h"
#include "browse/pvThumbnailHost.h"
#include "browse/pvThumbnailMaker.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvImageEngine.h"
#include "frame/pvFrame.h"
#include "frame/pvScrolledDropTarget.h"

namespace {

// The GUI thread adds buttons for at most this long, and this many, per
// timer tick, so that input and painting are never held up for long: the
// toolkit places and paints the new buttons once the tick has returned. A
// short tick keeps finished thumbnails from waiting for it: when they come
// from the cache or the pictures themselves, the tick was what set the pace.
constexpr long kAddBudgetMs = 10;
constexpr int kAddPerTick = 64;
constexpr int kFillTickMs = 5;

std::wstring KeyOf(const wxString& text) { return std::wstring(text.wc_str()); }

// An archive member's name: its location after the last separator.
wxString MemberLabel(const wxString& location) {
  const size_t at = location.find_last_of("\\/");
  return at == wxString::npos ? location : location.Mid(at + 1);
}

}  // namespace

wxBEGIN_EVENT_TABLE(pvMultipleScrolled, wxScrolledWindow)
    EVT_KEY_DOWN(pvMultipleScrolled::OnKeyDown) EVT_LEFT_DOWN(pvMultipleScrolled::OnLeftDown)
        EVT_SIZE(pvMultipleScrolled::OnSize) EVT_CONTEXT_MENU(pvMultipleScrolled::OnContextMenu)
            EVT_MENU(pvMultipleScrolled::kIdRemoveIt, pvMultipleScrolled::OnRemoveIt)
                EVT_MENU(pvMultipleScrolled::kIdClearAll,
                         pvMultipleScrolled::OnClearAll) EVT_MENU(pvMultipleScrolled::kIdSelectAll,
                                                                  pvMultipleScrolled::OnSelectAll)
                    EVT_MENU(pvMultipleScrolled::kIdSelectNone, pvMultipleScrolled::OnSelectNone)
                        EVT_MENU(pvMultipleScrolled::kIdSelectInverse,
                                 pvMultipleScrolled::OnSelectInverse) wxEND_EVENT_TABLE()

                            pvMultipleScrolled::pvMultipleScrolled(wxWindow* parent, pvFrame* frame)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxVSCROLL | wxSUNKEN_BORDER),
      frame(frame),
      host(frame),
      fillTimer(this) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));
  BuildContextMenu();
  SetSizer(new wxGridSizer(0, 1, 0, 0));
  SetScrollRate(0, 5);
  SetDropTarget(new pvScrolledDropTarget(frame));
  Bind(wxEVT_TIMER, &pvMultipleScrolled::OnFillTimer, this, fillTimer.GetId());
  // The workers look the cache up anew for each picture, so a change of
  // XDG_CACHE_HOME takes effect at once.
  // Thumbnails new to the cache are stored there once the panel is filled.
  loader = std::make_unique<pvThumbnailLoader>(
      [](const wxString& location, bool inArchive, const pvThumbnailLoader::Later& later) {
        const pvThumbnailCache cache;
        return pvMakeThumbnailImage(location, inArchive, kThumbBox, &cache, nullptr, later);
      });
}

pvMultipleScrolled::~pvMultipleScrolled() {
  fillTimer.Stop();
  // The window is closing: a worker waiting for a slow or hung decode must
  // not hold it up until the decoder's time limit.
  if (loader->Outstanding() > 0) {
    loader->Cancel();
    pvDecoderPool::Get().InterruptWaits();
  }
  loader.reset();
  delete contextMenu;
}

// ---------------------------------------------------------------------------
// Filling

void pvMultipleScrolled::LoadThumbs(const wxString& key, const wxArrayString& locations) {
  if (key == lastKey) return;
  lastKey = key;
  if (locations.empty()) return;
  ClearAll();
  UpdateColumns();
  StartFilling(int(locations.size()));
  for (const wxString& location : locations) Enqueue(location, true);
  SetScrollRate(0, 5);
}

void pvMultipleScrolled::AddThumbs(const wxArrayString& paths) {
  wxArrayString pictures;
  for (const wxString& path : paths) {
    if (wxFileName::DirExists(path)) {
      wxArrayString below;
      ListImageFiles(path, below);
      below.Sort();
      for (const wxString& picture : below) pictures.push_back(picture);
    } else if (IsSupportedFile(path)) {
      pictures.push_back(path);
    }
  }
  UpdateColumns();
  StartFilling(int(pictures.size()));
  for (const wxString& picture : pictures) {
    if (known.count(KeyOf(picture))) {
      if (host) host->StepThumbGauge();
      continue;
    }
    Enqueue(picture, false);
  }
  SetScrollRate(0, 5);
  // Everything was shown already: the filling ends here.
  if (loader->Outstanding() == 0) StopFilling(false);
}

void pvMultipleScrolled::Enqueue(const wxString& location, bool inArchive) {
  known.insert(KeyOf(location));
  thumbPaths.push_back(location);
  loader->Enqueue(location, inArchive);
}

void pvMultipleScrolled::StartFilling(int range) {
  if (filling) {
    // More pictures for the filling under way: the gauge counts what is left.
    if (host) host->StartThumbGauge(int(loader->Outstanding()) + range);
    return;
  }
  filling = true;
  failures = 0;
  added = 0;
  fillWatch.Start();
  if (host) {
    host->SetThumbsInterruptible(true);
    host->SetThumbStatus(_("Loading thumbs in selected directory..."));
    host->StartThumbGauge(range);
  }
  fillTimer.Start(kFillTickMs);
}

void pvMultipleScrolled::StopFilling(bool interrupted) {
  fillTimer.Stop();
  if (!filling) return;
  filling = false;
  lastFillMs = fillWatch.Time();
  if (interrupted) {
    // The thumbnails not made yet are the last entries.
    const size_t pending = std::min(loader->Outstanding(), thumbPaths.size());
    if (pending > 0) thumbPaths.RemoveAt(thumbPaths.size() - pending, pending);
    loader->Cancel();
    // What was asked for and not made may be asked for again.
    known.clear();
    for (const wxString& path : thumbPaths) known.insert(KeyOf(path));
  }
  if (!host) return;
  if (interrupted) {
    if (host->IsThumbHostQuitting()) return;
    host->SetThumbStatus(_("Interrupted by user."));
    host->ClearThumbInterruptRequest();
  } else if (failures > 0) {
    host->SetThumbStatus(wxString::Format(
        wxPLURAL("%d picture could not be read; its thumbnail is left blank.",
                 "%d pictures could not be read; their thumbnails are left blank.", failures),
        failures));
  } else {
    host->SetThumbStatus(wxString());
  }
  host->SetThumbsInterruptible(false);
}

void pvMultipleScrolled::OnFillTimer(wxTimerEvent&) {
  if (!host || host->IsThumbInterruptRequested() || host->IsThumbHostQuitting()) {
    StopFilling(true);
    return;
  }
  // The buttons are added from the idle queue: the toolkit lays out and
  // paints at a higher priority than its idle work but a lower one than its
  // timers, so adding them here would starve the painting and then let it
  // catch up in one long stall.
  if (batchQueued) return;
  batchQueued = true;
  CallAfter([this] {
    batchQueued = false;
    AddBatch();
  });
}

void pvMultipleScrolled::AddBatch() {
  if (!filling) return;
  wxStopWatch budget;
  pvThumbnailLoader::Result result;
  bool any = false;
  for (int count = 0;
       count < kAddPerTick && budget.Time() < kAddBudgetMs && loader->TakeNext(result); ++count) {
    AddButton(result);
    any = true;
  }
  if (any) {
    UpdateColumns();
    Layout();
    FitInside();
  }
  if (loader->Outstanding() == 0) StopFilling(false);
}

void pvMultipleScrolled::AddButton(const pvThumbnailLoader::Result& result) {
  const wxString label = result.inArchive ? MemberLabel(result.location) : wxString();
  pvThumbButton* button = new pvThumbButton(this, result.location, label, result.image);
  GetSizer()->Add(button, 0, 0, 0);
  if (button->failed) ++failures;
  ++added;
  if (host) host->StepThumbGauge();
  if (selection.Index(result.location, true) != wxNOT_FOUND) button->SetSelected(true);
}

void pvMultipleScrolled::UpdateColumns() {
  // A panel narrower than one cell still shows one column.
  const int columns = std::max(1, GetClientSize().GetWidth() / kCellWidth);
  if (wxGridSizer* grid = wxDynamicCast(GetSizer(), wxGridSizer)) {
    grid->SetRows(0);
    grid->SetCols(columns);
  }
}

// ---------------------------------------------------------------------------
// Removing

void pvMultipleScrolled::RemoveThumb(const wxString& key) {
  if (key.empty()) return;
  for (wxWindow* child : GetChildren()) {
    if (child->GetName() != key) continue;
    const int at = thumbPaths.Index(key, true);
    if (at != wxNOT_FOUND) thumbPaths.RemoveAt(size_t(at));
    known.erase(KeyOf(key));
    GetSizer()->Detach(child);
    Layout();
    FitInside();
    child->Destroy();
    return;
  }
}

void pvMultipleScrolled::DestroyThumbs() {
  thumbPaths.clear();
  known.clear();
  if (GetSizer()) GetSizer()->Clear(false);
  DestroyChildren();
  FitInside();
}

void pvMultipleScrolled::ClearAll() {
  if (filling) {
    loader->Cancel();
    StopFilling(false);
  }
  DestroyThumbs();
}

// ---------------------------------------------------------------------------
// Selection

namespace {

// Adds the entries of `paths` from `from` to `to`, both included, lower
// position first; nothing when either end is missing.
void AddRange(const wxArrayString& paths, const wxString& from, const wxString& to,
              wxArrayString& selection) {
  const int a = paths.Index(from, true);
  const int b = paths.Index(to, true);
  if (a == wxNOT_FOUND || b == wxNOT_FOUND) return;
  for (int i = std::min(a, b); i <= std::max(a, b); ++i) selection.push_back(paths[size_t(i)]);
}

}  // namespace

void pvMultipleScrolled::SelectThumb(const wxString& key, bool control, bool shift) {
  if (selection.empty()) {
    selection.push_back(key);
  } else if (control && shift) {
    AddRange(thumbPaths, selection[0], key, selection);
    const int at = selection.Index(key, true);
    if (at != wxNOT_FOUND) selection.RemoveAt(size_t(at));
    selection.Insert(key, 0);
  } else if (control) {
    const int at = selection.Index(key, true);
    if (at == wxNOT_FOUND)
      selection.Insert(key, 0);
    else
      selection.RemoveAt(size_t(at));
  } else if (shift) {
    const wxString anchor = selection[0];
    selection.clear();
    AddRange(thumbPaths, anchor, key, selection);
  } else {
    selection.clear();
    selection.push_back(key);
  }
  UpdateSelectionLook();
}

void pvMultipleScrolled::UpdateSelectionLook() {
  std::unordered_set<std::wstring> chosen;
  for (const wxString& key : selection) chosen.insert(KeyOf(key));
  for (wxWindow* child : GetChildren())
    if (pvThumbButton* button = wxDynamicCast(child, pvThumbButton))
      button->SetSelected(chosen.count(KeyOf(button->GetName())) > 0);
}

wxArrayString pvMultipleScrolled::SelectionDragFiles() const {
  wxArrayString files;
  for (const wxString& key : selection)
    if (key.StartsWith("/") && wxFileName::FileExists(key)) files.push_back(key);
  return files;
}

void pvMultipleScrolled::StartSelectionDrag() {
  const wxArrayString files = SelectionDragFiles();
  if (files.empty()) return;
  wxFileDataObject data;
  for (const wxString& file : files) data.AddFile(file);
  wxDropSource source(data, this);
  source.DoDragDrop(wxDrag_CopyOnly);
}

// ---------------------------------------------------------------------------
// Menus and events

void pvMultipleScrolled::BuildContextMenu() {
  delete contextMenu;
  contextMenu = new wxMenu;
  contextMenu->Append(kIdClearAll, _("&Clear All"));
  contextMenu->AppendSeparator();
  contextMenu->Append(kIdSelectAll, _("&All"));
  contextMenu->Append(kIdSelectNone, _("&None"));
  contextMenu->Append(kIdSelectInverse, _("&Inverse"));
  for (wxWindow* child : GetChildren())
    if (pvThumbButton* button = wxDynamicCast(child, pvThumbButton)) button->BuildContextMenu();
}

void pvMultipleScrolled::OnKeyDown(wxKeyEvent& event) { event.Skip(); }

void pvMultipleScrolled::OnLeftDown(wxMouseEvent& event) {
  StartSelectionDrag();
  event.Skip();
}

void pvMultipleScrolled::OnSize(wxSizeEvent& event) {
  UpdateColumns();
  Layout();
  FitInside();
  SetScrollRate(0, 5);
  event.Skip();
}

void pvMultipleScrolled::OnContextMenu(wxContextMenuEvent&) {
  // Built anew each time, so that it always speaks the language in force.
  BuildContextMenu();
  PopupMenu(contextMenu);
}

void pvMultipleScrolled::OnRemoveIt(wxCommandEvent& event) {
  RemoveThumb(event.GetString());
  Refresh();
}

void pvMultipleScrolled::OnClearAll(wxCommandEvent&) { ClearAll(); }

void pvMultipleScrolled::OnSelectAll(wxCommandEvent&) {
  selection = thumbPaths;
  UpdateSelectionLook();
}

void pvMultipleScrolled::OnSelectNone(wxCommandEvent&) {
  selection.clear();
  UpdateSelectionLook();
}

void pvMultipleScrolled::OnSelectInverse(wxCommandEvent&) {
  wxArrayString inverse;
  for (const wxString& path : thumbPaths)
    if (selection.Index(path, true) == wxNOT_FOUND) inverse.push_back(path);
  selection = inverse;
  UpdateSelectionLook();
}
