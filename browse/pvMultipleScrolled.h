#ifndef PV_BROWSE_PVMULTIPLESCROLLED_H
#define PV_BROWSE_PVMULTIPLESCROLLED_H

#include <wx/arrstr.h>
#include <wx/scrolwin.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <memory>
#include <unordered_set>

#include "browse/pvThumbnailLoader.h"

class pvFrame;
class pvThumbnailHost;
class wxMenu;

/// The thumbnail panel in the lower right pane, under the picture view: one
/// thumbnail per picture in a grid. Thumbnails are made by worker threads
/// (pvThumbnailLoader); the GUI thread only adds the finished buttons, in
/// the order asked for, from a timer, a few milliseconds' worth at a time, so
/// the window keeps answering while a large folder fills. GUI thread only.
class pvMultipleScrolled : public wxScrolledWindow {
 public:
  /// Menu ids of the panel's and the thumbnails' own popup menus.
  enum {
    kIdClearAll = 5034,
    kIdRemoveIt = 5038,
    kIdSelectAll = 5051,
    kIdSelectNone = 5052,
    kIdSelectInverse = 5053
  };
  /// Side of the square a thumbnail fits in, and of a grid cell.
  enum { kThumbBox = 100, kCellWidth = 110 };

  /// `frame` is the main window, not owned. Installs a file drop target.
  pvMultipleScrolled(wxWindow* parent, pvFrame* frame);
  ~pvMultipleScrolled() override;

  /// Replaces every thumbnail by those of `locations`, the members of the
  /// archive folder `key` (each with its archive location). Nothing happens
  /// when `key` is the folder loaded last, or when `locations` is empty.
  void LoadThumbs(const wxString& key, const wxArrayString& locations);
  /// Adds a thumbnail for each picture at `paths` (folders: every picture
  /// below them, recursively, in ascending order) that the panel does not
  /// show or make yet, after the others, in the given order. Returns at once;
  /// the thumbnails follow as they are made.
  void AddThumbs(const wxArrayString& paths);
  /// Removes the thumbnail named `key`; the selection stays.
  void RemoveThumb(const wxString& key);
  /// Removes every thumbnail ("&Clear All") and stops a filling under way;
  /// the selection stays.
  void ClearAll();

  /// The selection after a click on `key`, with Control and Shift as given.
  void SelectThumb(const wxString& key, bool control, bool shift);
  void UpdateSelectionLook();
  /// The files a drag of the selection carries: its entries that are files
  /// (archive members have no file to give).
  wxArrayString SelectionDragFiles() const;
  /// Drags the selection out of the program as a list of files.
  void StartSelectionDrag();
  /// (Re)builds the panel's and every thumbnail's popup menu.
  void BuildContextMenu();

  /// True while thumbnails are being made or wait to be added.
  bool IsFilling() const { return filling; }
  /// Milliseconds from the start of the last filling to its last button.
  long LastFillMs() const { return lastFillMs; }
  /// Thumbnails whose picture could not be read in the last filling.
  int LastFailures() const { return failures; }

  pvFrame* frame;
  pvThumbnailHost* host;
  wxMenu* contextMenu = nullptr;
  /// The archive folder of the last LoadThumbs.
  wxString lastKey;
  /// Key (path or archive location) of every thumbnail, in grid order;
  /// those still being made follow those shown.
  wxArrayString thumbPaths;
  /// Keys of the selected thumbnails; the first is the anchor of a range.
  wxArrayString selection;

 private:
  void Enqueue(const wxString& location, bool inArchive);
  void StartFilling(int range);
  void StopFilling(bool interrupted);
  // Adds the finished thumbnails that are next in order, a few at a time.
  void AddBatch();
  void AddButton(const pvThumbnailLoader::Result& result);
  void UpdateColumns();
  void DestroyThumbs();

  void OnFillTimer(wxTimerEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnRemoveIt(wxCommandEvent& event);
  void OnClearAll(wxCommandEvent& event);
  void OnSelectAll(wxCommandEvent& event);
  void OnSelectNone(wxCommandEvent& event);
  void OnSelectInverse(wxCommandEvent& event);

  std::unique_ptr<pvThumbnailLoader> loader;
  /// Keys shown or being made, for skipping duplicates.
  std::unordered_set<std::wstring> known;
  wxTimer fillTimer;
  wxStopWatch fillWatch;
  bool filling = false;
  bool batchQueued = false;
  long lastFillMs = 0;
  int failures = 0;
  int added = 0;

  wxDECLARE_EVENT_TABLE();
};

#endif
