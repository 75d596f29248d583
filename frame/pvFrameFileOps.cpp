// The file commands of the main window: cut, copy and paste through the
// desktop's clipboard, move to and copy to a chosen folder, delete to the
// trash or for good, and saving the shown picture. The work itself is done
// by pvFileOperation on a worker thread while this thread keeps the window
// answering; "Interrupt" cancels it.

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvMultipleScrolled.h"
#include "browse/pvVirtualDirCtrl.h"
#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"
#include "frame/pvClipboardFiles.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFileOperation.h"
#include "frame/pvFrame.h"
#include "frame/pvMenuLabel.h"
#include "frame/pvStatusBar.h"
#include "view/pvSingleScrolled.h"

namespace {

// This format carries the cut or copy mark together with the files. A plain URI list has no place
// for the mark, which is why the KDE format goes beside it.
const char* const kGnomeCopiedFiles = "x-special/gnome-copied-files";
const char* const kUriList = "text/uri-list";
const char* const kKdeCutSelection = "application/x-kde-cutselection";

// lstat does not follow links, so a symbolic link to a folder counts as no folder. Pasting with
// such a link selected goes to the folder that holds the link.
bool IsFolder(const wxString& path) {
  struct stat st;
  return lstat(pvPathBytes(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A link whose target is missing still exists here, because the link itself is examined. A path
// that cannot be examined for whatever reason counts as missing.
bool PathExists(const wxString& path) {
  struct stat st;
  return lstat(pvPathBytes(path).c_str(), &st) == 0;
}

// "/a/b/" gives "/a", and both "/a" and "/" give "/". The result is never empty; a bare name
// without a slash also yields "/".
wxString ParentFolder(const wxString& path) {
  wxString trimmed = path;
  while (trimmed.length() > 1 && trimmed.EndsWith("/")) trimmed.RemoveLast();
  const wxString parent = trimmed.BeforeLast('/');
  return parent.empty() ? wxString("/") : parent;
}

wxString JoinPath(const wxString& folder, const wxString& name) {
  return folder.EndsWith("/") ? folder + name : folder + "/" + name;
}

// Slashes at the end are dropped first, so "/a/b/" gives "b" and not an empty name. The root has
// no name and gives an empty string.
wxString NameOf(const wxString& path) {
  wxString trimmed = path;
  while (trimmed.length() > 1 && trimmed.EndsWith("/")) trimmed.RemoveLast();
  return trimmed.AfterLast('/');
}

// Walks up the parents, counting the window itself as inside. A null window, such as when nothing
// has the focus, gives false.
bool IsInside(wxWindow* window, wxWindow* ancestor) {
  for (; window && ancestor; window = window->GetParent())
    if (window == ancestor) return true;
  return false;
}

// The object is created on the heap for a wxDataObjectComposite, which deletes what is added to
// it. SetData copies the bytes, so the caller's string may go away.
wxCustomDataObject* BytesObject(const char* format, const std::string& bytes) {
  auto* object = new wxCustomDataObject(wxDataFormat(format));
  object->SetData(bytes.size(), bytes.data());
  return object;
}

// The bytes the clipboard holds in `format`; false when it offers none.
bool ReadClipboard(const char* format, std::string* bytes) {
  // The clipboard must already be open; opening and closing it is left to the caller, which can
  // then try several formats in one go.
  const wxDataFormat wanted(format);
  if (!wxTheClipboard->IsSupported(wanted)) return false;
  wxCustomDataObject object(wanted);
  if (!wxTheClipboard->GetData(object)) return false;
  // Copied by size, since clipboard data need not end in a zero byte.
  bytes->assign(static_cast<const char*>(object.GetData()), object.GetSize());
  return true;
}

// The folder and file dialogs answer with the path last set on them when
// the native chooser has none to give, which is the case when the toolkit's
// test hook answers them instead of a user.
class pvFolderDialog : public wxDirDialog {
 public:
  // The start folder is also the first fallback, so a dialog accepted without a path of its own
  // answers with the folder it was opened on.
  pvFolderDialog(wxWindow* parent, const wxString& message, const wxString& path)
      : wxDirDialog(parent, message, path, wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize,
                    "wxDirCtrl"),
        chosen(path) {}
  void SetPath(const wxString& path) override {
    chosen = path;
    wxDirDialog::SetPath(path);
  }
  wxString GetPath() const override {
    const wxString path = wxDirDialog::GetPath();
    return path.empty() ? chosen : path;
  }

 private:
  wxString chosen;
};

// Unlike the folder dialog, this one starts with no fallback. GetPath can therefore be empty even
// after OK, and SaveAs tests for that.
class pvSaveFileDialog : public wxFileDialog {
 public:
  pvSaveFileDialog(const wxString& message, const wxString& folder, const wxString& name,
                   const wxString& filter)
      : wxFileDialog(nullptr, message, folder, name, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT) {}
  void SetPath(const wxString& path) override {
    chosen = path;
    wxFileDialog::SetPath(path);
  }
  wxString GetPath() const override {
    const wxString path = wxFileDialog::GetPath();
    return path.empty() ? chosen : path;
  }

 private:
  wxString chosen;
};

}  // namespace

// ---------------------------------------------------------------------------
// Running an operation

void pvFrame::OnCloseDuringFileOperation(wxCloseEvent& event) {
  // The window must outlive the operation that runs inside its command; it
  // closes once the operation has stopped.
  if (runningOperation) runningOperation->Cancel();
  // A close that cannot be refused is passed on at once. Any other is vetoed and remembered in the
  // flag, which RunFileOperation reads when its worker has ended.
  if (!event.CanVeto()) {
    event.Skip();
    return;
  }
  closeAfterFileOperation = true;
  event.Veto();
}

// Runs the work on a second thread and pumps events here until it is done, so the call blocks its
// caller but not the window. Other commands can thus arrive in the middle of it; runningOperation
// marks that time, and RefuseWhileFileOperationRuns turns them away.
pvFileOpResult pvFrame::RunFileOperation(pvFileOperation& operation, int range,
                                         const std::function<pvFileOpResult()>& work) {
  pvApp& app = wxGetApp();
  wxGauge* gauge = statusBar ? statusBar->GetGauge() : nullptr;
  if (statusBar) statusBar->StartGauge(range);
  // Both values cross threads and are therefore atomic. The worker side does no more than count;
  // the gauge is set from this thread, as wxWidgets requires of its controls.
  std::atomic<int> files{0};
  std::atomic<bool> finished{false};
  operation.SetFileDoneHandler([&files] { ++files; });
  pvFileOpResult result = pvFileOpResult::failed;

  runningOperation = &operation;
  closeAfterFileOperation = false;
  Bind(wxEVT_CLOSE_WINDOW, &pvFrame::OnCloseDuringFileOperation, this);
  // Clears a request left from earlier, which would otherwise cancel this operation in its first
  // round.
  app.SetInterruptRequested(false);
  app.SetInterruptible(true);
  EnableCommand(pvID_INTERRUPT, true);
  std::thread worker([&] {
    // The result is a plain variable. It is written before the finished flag and read after the
    // join, so the two threads never touch it at the same time.
    result = work();
    finished = true;
    wxWakeUpIdle();
  });
  int shown = 0;
  while (!finished.load()) {
    // Asked again in each round until the worker stops; the loop never leaves early, because the
    // worker uses local variables of this function.
    if (app.IsInterruptRequested() || app.quitting) operation.Cancel();
    const int done = files.load();
    if (gauge && done != shown && range > 0) {
      gauge->SetValue(std::min(done, range));
      shown = done;
    }
    wxTheApp->Yield(true);
    // A short pause keeps the loop from using up a processor while the worker is busy.
    if (!finished.load()) wxMilliSleep(5);
  }
  worker.join();
  // The handler refers to the local counter, while the operation outlives this call and may be run
  // again, as ShellDelete does. Leaving it set would let it write to a variable that is gone.
  operation.SetFileDoneHandler(nullptr);
  Unbind(wxEVT_CLOSE_WINDOW, &pvFrame::OnCloseDuringFileOperation, this);
  runningOperation = nullptr;
  app.SetInterruptible(false);
  EnableCommand(pvID_INTERRUPT, false);
  app.SetInterruptRequested(false);
  // The remainder empties the gauge after a complete run: 10 of 10 becomes 0, while a run stopped
  // at 3 of 10 leaves it at 3.
  if (gauge && range > 0) gauge->SetValue(std::min(files.load(), range) % range);
  // Put off until the event loop runs again, because the command that started the operation is
  // still on the stack and goes on using the window.
  if (closeAfterFileOperation) CallAfter([this] { Close(); });
  return result;
}

// ---------------------------------------------------------------------------
// The path the file commands act on

wxString pvFrame::FileCommandPath() {
  if (!dirCtrl) return wxString();
  // In archive mode the pictures shown are members of an archive, which
  // are no files of their own; only what the folder tree itself has the
  // focus on may be acted on.
  wxWindow* focus = wxWindow::FindFocus();
  // An empty result tells the caller to stop without a message of its own, since the reason has
  // been shown here. With the focus in the folder tree, the path is that of a real file or folder
  // even in archive mode.
  if (archiveShown && !IsInside(focus, dirCtrl)) {
    const wxString location = pictureView && !pictureView->GetLocation().empty()
                                  ? pictureView->GetLocation()
                                  : CurrentLocation(true, false);
    ShowFailure(wxString::Format(
        _("%s lies inside an archive: pictures in archives cannot be cut, copied, moved, "
          "deleted or renamed"),
        location));
    return wxString();
  }
  return dirCtrl->GetPath();
}

bool pvFrame::RefuseWhileFileOperationRuns() {
  // True means that the command was refused with a bell. The callers then report it as handled.
  if (!runningOperation) return false;
  wxBell();
  return true;
}

// ---------------------------------------------------------------------------
// Clipboard

bool pvFrame::SetFileClipboard(const wxString& path, bool cut) {
  // The program keeps its own list as well, so Paste still works when the desktop's clipboard
  // cannot be opened or read.
  clipboardFiles.clear();
  clipboardFiles.push_back(path);
  clipboardCut = cut;
  // File managers read the same files from the desktop's clipboard.
  if (wxTheClipboard->Open()) {
    pvClipboardFiles files;
    files.paths = clipboardFiles;
    files.cut = cut;
    auto* data = new wxDataObjectComposite();
    // Marked as the preferred format. The composite owns the objects added to it, and SetData
    // hands the composite to the clipboard, so nothing is deleted here.
    data->Add(BytesObject(kGnomeCopiedFiles, pvEncodeGnomeCopiedFiles(files)), true);
    data->Add(BytesObject(kUriList, pvEncodeUriList(files.paths)));
    data->Add(BytesObject(kKdeCutSelection, cut ? "1" : "0"));
    data->Add(new wxTextDataObject(pvPathFromBytes(pvEncodePlainPaths(files.paths))));
    wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
  }
  return true;
}

bool pvFrame::ReadDesktopClipboard(wxArrayString* paths, bool* cut) {
  if (!wxTheClipboard->Open()) return false;
  pvClipboardFiles files;
  std::string bytes;
  // The GNOME format is tried first because it settles both files and mark. If it is absent or
  // cannot be decoded, the URI list supplies the files, and they count as cut only when the KDE
  // mark begins with "1"; without a mark they are copied.
  bool found = ReadClipboard(kGnomeCopiedFiles, &bytes) && pvDecodeGnomeCopiedFiles(bytes, &files);
  if (!found && ReadClipboard(kUriList, &bytes) && pvDecodeUriList(bytes, &files)) {
    found = true;
    std::string mark;
    files.cut = ReadClipboard(kKdeCutSelection, &mark) && !mark.empty() && mark[0] == '1';
  }
  wxTheClipboard->Close();
  // The outputs stay untouched on failure, so the caller may keep its own values as a fallback.
  if (!found) return false;
  *paths = files.paths;
  *cut = files.cut;
  return true;
}

bool pvFrame::CutOrCopy(bool cut) {
  if (RefuseWhileFileOperationRuns()) return true;
  const wxString path = FileCommandPath();
  if (path.empty()) return true;
  // No file is touched yet: a cut merely records the path and the mark, and the move happens in
  // Paste.
  SetFileClipboard(path, cut);
  SetStatusText((cut ? _("Cut: ") : _("Copy: ")) + path, 0);
  return true;
}

bool pvFrame::Paste() {
  if (RefuseWhileFileOperationRuns()) return true;
  wxArrayString files = clipboardFiles;
  bool cut = clipboardCut;
  wxArrayString desktop;
  bool desktopCut = false;
  // What was cut or copied last, here or in a file manager.
  if (ReadDesktopClipboard(&desktop, &desktopCut)) {
    files = desktop;
    cut = desktopCut;
  }
  if (files.empty() || !dirCtrl) return true;
  const wxString selected = FileCommandPath();
  if (selected.empty()) return true;
  // With the folder "/a/c" selected the files go into it; with the file "/a/b.jpg" selected they
  // go beside it into "/a".
  const wxString destination = IsFolder(selected) ? selected : ParentFolder(selected);
  wxString placed;
  {
    wxBusyCursor busy;
    CopyMoveFiles(files, destination, cut, &placed);
  }
  // The message about the copy is saved here and put back after the reload, so that nothing
  // written to the status bar meanwhile hides it.
  const wxString report = GetStatusBar() ? GetStatusBar()->GetStatusText(0) : wxString();
  // The destination and, for a move, every folder the files left.
  wxArrayString changed;
  changed.push_back(destination);
  if (cut)
    for (const wxString& file : files) changed.push_back(ParentFolder(file));
  // Selects the last file that was placed. If none was, the name the last one would have had is
  // used; the list was checked for being empty above, so Last is valid.
  ReloadTreeAt(placed.empty() ? JoinPath(destination, NameOf(files.Last())) : placed, false,
               changed);
  SetStatusText(report, 0);
  return true;
}

bool pvFrame::MoveOrCopyTo(bool move) {
  if (RefuseWhileFileOperationRuns()) return true;
  const wxString path = FileCommandPath();
  if (path.empty()) return true;
  const wxString label = move ? _("&Move File To...") : _("Cop&y File To...");
  pvFolderDialog dialog(this, StripMenuLabel(label), lastDestination);
  if (dialog.ShowModal() != wxID_OK) return true;
  // Asked before the move, while the tree still lists the file and can tell its neighbour.
  const wxString next = move && dirCtrl ? dirCtrl->GetPathAfterRemoval() : wxString();
  // Done after the dialog was accepted, so cancelling it leaves the clipboard as it was. The list
  // is then passed on by reference; it stays unchanged during the operation because CutOrCopy is
  // refused meanwhile.
  SetFileClipboard(path, move);
  bool moved = false;
  {
    wxBusyCursor busy;
    lastDestination = dialog.GetPath();
    moved = CopyMoveFiles(clipboardFiles, lastDestination, clipboardCut, nullptr);
  }
  // A file moved away must not stay listed where it was, and the folder it
  // went to, shown in the tree too, lists it.
  wxArrayString changed;
  changed.push_back(lastDestination);
  changed.push_back(ParentFolder(path));
  // The disk is asked because CopyMoveFiles also returns true after a cancel or a file that
  // failed. Only a source that has really left gives up its selection to the next entry or,
  // lacking one, to its folder.
  const bool gone = move && moved && !PathExists(path);
  const wxString select = !gone ? path : next.empty() ? ParentFolder(path) : next;
  const wxString report = GetStatusBar() ? GetStatusBar()->GetStatusText(0) : wxString();
  ReloadTreeAt(select, false, changed);
  SetStatusText(report, 0);
  return true;
}

// ---------------------------------------------------------------------------
// Copy and move

bool pvFrame::ShellCopyMove(const wxString& source, const wxString& folder, bool cut,
                            wxString* placed, wxString* reason) {
  pvFileOperation operation;
  const int range = pvCountFiles(source);
  const pvFileOpResult result =
      RunFileOperation(operation, std::max(range, 1), [&operation, &source, &folder, cut, placed] {
        return operation.CopyInto(source, folder, cut, placed);
      });
  if (reason) *reason = operation.GetError();
  // Cancelled and failed both return false. lastOperationCancelled tells them apart, and a cancel
  // leaves no reason to show.
  if (result == pvFileOpResult::cancelled && reason) reason->clear();
  lastOperationCancelled = result == pvFileOpResult::cancelled;
  return result == pvFileOpResult::done;
}

// Returns false in one case, a folder moved into itself. A file that fails is reported and the
// next is tried; a cancel drops the remaining files and returns true.
bool pvFrame::CopyMoveFiles(const wxArrayString& paths, const wxString& destination, bool cut,
                            wxString* lastPlaced) {
  wxString dest = destination;
  while (dest.length() > 1 && dest.EndsWith("/")) dest.RemoveLast();
  for (const wxString& path : paths) {
    if (IsFolder(path)) {
      // Each folder lying within the other means that they are the same one. This is a notice
      // only, and the operation goes on.
      if (IsSameOrInside(ParentFolder(path), dest) && IsSameOrInside(dest, ParentFolder(path)))
        SetStatusText(_("Destination is source!\n") + path, 0);
      // Moving "/a" to "/a/b" would put the folder below itself. The whole command ends here,
      // including the paths still to come.
      if (cut && IsSameOrInside(path, dest)) {
        const wxString text = _("Destination is in source!\n") + dest;
        SetStatusText(text, 0);
        wxMessageBox(text, _("Message"), wxOK);
        return false;
      }
    }
    // Preset to the expected target, so the failure message can name it even if the operation
    // stores nothing there.
    wxString placed = JoinPath(dest, NameOf(path));
    wxString reason;
    const bool done = ShellCopyMove(path, dest, cut, &placed, &reason);
    if (done) {
      if (lastPlaced) *lastPlaced = placed;
      SetStatusText((cut ? _("File has been moved: ") : _("File has been copied: ")) + placed, 0);
      continue;
    }
    if (lastOperationCancelled) {
      SetStatusText(_("Operation has been canceled."), 0);
      return true;
    }
    wxString text = (cut ? _("Cannot move: ") : _("Cannot copy: ")) + placed;
    if (!reason.empty()) text += " (" + reason + ")";
    ShowFailure(text);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Delete

bool pvFrame::ShellDelete(const wxString& path, bool recycle) {
  pvFileOperation operation;
  const int range = std::max(pvCountFiles(path), 1);
  // One operation serves both attempts, so trying the trash and then deleting for good share the
  // error text and the gauge range.
  const auto run = [&](bool toTrash) {
    return RunFileOperation(operation, range, [&operation, &path, toTrash] {
      return toTrash ? operation.Trash(path) : operation.Delete(path);
    });
  };
  pvFileOpResult result = run(recycle);
  if (result == pvFileOpResult::noTrash) {
    // Nothing is deleted for good without the user's word.
    const wxString question = wxString::Format(
        _("%s cannot be moved to the trash: its disk has none.\nDo you want to delete it "
          "permanently?"),
        path);
    if (wxMessageBox(question, StripMenuLabel(_("&Delete File\tDEL")),
                     wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, this) != wxYES) {
      // A refusal is recorded as a cancel and returned as true, which keeps DeleteSelected from
      // announcing a failure.
      lastOperationCancelled = true;
      return true;
    }
    result = run(false);
  }
  lastOperationCancelled = result == pvFileOpResult::cancelled;
  lastOperationError = operation.GetError();
  return result == pvFileOpResult::done || result == pvFileOpResult::cancelled;
}

bool pvFrame::DeleteSelected(bool recycle) {
  if (RefuseWhileFileOperationRuns()) return true;
  if (thumbnailPanel && pictureView) {
    wxWindow* focus = wxWindow::FindFocus();
    // With the focus on a child of the thumbnail panel, the key acts on the thumbnail, and the
    // command ends before any file is deleted.
    if (focus && focus->GetParent() == thumbnailPanel) {
      thumbnailPanel->RemoveThumb(pictureView->GetLocation());
      return true;
    }
  }
  const wxString path = FileCommandPath();
  if (path.empty()) return true;
  if (!recycle) {
    const wxString question =
        wxString::Format(_("Do you want to delete %s permanently?\nIt cannot be restored."), path);
    if (wxMessageBox(question, StripMenuLabel(_("&Delete File\tDEL")),
                     wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, this) != wxYES) {
      SetStatusText(_("Operation has been canceled."), 0);
      return true;
    }
  }
  // Must be read before the deletion, while the path still has neighbours in the tree. dirCtrl is
  // not null here, since FileCommandPath gives an empty path without it.
  const wxString next = dirCtrl->GetPathAfterRemoval();
  lastOperationCancelled = false;
  lastOperationError.clear();
  bool done = false;
  {
    wxBusyCursor busy;
    done = ShellDelete(path, recycle);
  }
  if (!done) {
    wxString text = _("Cannot delete: ") + path;
    if (!lastOperationError.empty()) text += " (" + lastOperationError + ")";
    ShowFailure(text);
    return true;
  }
  // A cancel arrives as success from ShellDelete, so it is sorted out here. The look at the disk
  // also keeps a path that is still there from being announced as deleted.
  if (lastOperationCancelled || PathExists(path)) {
    SetStatusText(_("Operation has been canceled."), 0);
    return true;
  }
  wxArrayString changed;
  changed.push_back(ParentFolder(path));
  ReloadTreeAt(next.empty() ? ParentFolder(path) : next, false, changed);
  SetStatusText(_("File has been deleted: ") + path, 0);
  return true;
}

// ---------------------------------------------------------------------------
// Save

bool pvFrame::Save() {
  if (archiveShown || !pictureView || !dirCtrl) return true;
  // The edits stay marked as unsaved unless the picture was written.
  if (pictureView->SavePicture(dirCtrl->GetFilePath(), true)) wxGetApp().SetModified(false);
  return true;
}

// True means the caller may go on to the next picture. No question is asked without edits, in
// archive mode, or when the next picture is the edited one itself.
bool pvFrame::LeaveEditsFor(const wxString& next) {
  pvApp& app = wxGetApp();
  if (!app.IsModified() || !pictureView || archiveShown) return true;
  const wxString edited = pictureView->GetLocation();
  if (edited.empty() || next == edited) return true;
  wxMessageDialog ask(this,
                      wxString::Format(_("%s has been changed. Save the changes before another "
                                         "picture is shown?"),
                                       edited),
                      _("Message"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
  ask.SetYesNoCancelLabels(_("&Save"), _("&Discard"), _("Cancel"));
  switch (ask.ShowModal()) {
    case wxID_YES:
      // A save that is refused or fails keeps the edits, and the picture.
      if (!pictureView->SavePicture(edited, true)) return false;
      app.SetModified(false);
      return true;
    case wxID_NO:
      app.SetModified(false);
      SetStatusText(wxString::Format(_("The changes to %s have been discarded."), edited), 0);
      return true;
    // Reached by Cancel and by closing the dialog; the edits stay marked and the caller has to
    // stay on the picture.
    default:
      SetStatusText(_("Operation has been canceled."), 0);
      return false;
  }
}

bool pvFrame::SaveAs() {
  if (archiveShown || !pictureView || !dirCtrl) return true;
  // The chooser opens where the shown picture is, with its name: without a
  // folder it would open in whatever folder the program was started from.
  const wxFileName shown(dirCtrl->GetFilePath());
  const wxString name = shown.GetFullName();
  const wxString wildcard = GetSupportedWildcard();
  // Builds the label from the part of the wildcard after the bar: "|*.png;*.jpg" would become
  // "Image Files(*.png;*.jpg)|*.png;*.jpg".
  const wxString filter =
      "Image Files" + wxString::Format("(%s)", wildcard.AfterFirst('|')) + wildcard;
  pvSaveFileDialog dialog(StripMenuLabel(_("Save &As...")), shown.GetPath(), name, filter);
  if (dialog.ShowModal() != wxID_OK) return true;
  const wxString chosen = dialog.GetPath();
  if (chosen.empty()) return true;
  if (!pictureView->SavePicture(chosen, true)) return true;
  wxGetApp().SetModified(false);
  const wxString report = GetStatusBar() ? GetStatusBar()->GetStatusText(0) : wxString();
  // Reloads the tree at the chosen path, so a file saved under a new name is listed and selected.
  ReloadTreeAt(chosen, false);
  SetStatusText(report, 0);
  return true;
}

// The commands called here return true even when they were cancelled, refused or failed, and tell
// the user themselves. False therefore means that the id is no file command.
bool pvFrame::FileCommand(int id) {
  switch (id) {
    case pvID_SAVE:
      return Save();
    case pvID_SAVE_AS:
      return SaveAs();
    case pvID_CUT_FILE:
      return CutOrCopy(true);
    case pvID_COPY_FILE:
      return CutOrCopy(false);
    case pvID_PASTE_FILE:
      return Paste();
    case pvID_DELETE_FILE:
      // Shift+Delete deletes for good, Delete alone to the trash.
      return DeleteSelected(!wxGetKeyState(WXK_SHIFT));
    case pvID_MOVE_FILE_TO:
      return MoveOrCopyTo(true);
    case pvID_COPY_FILE_TO:
      return MoveOrCopyTo(false);
    default:
      return false;
  }
}
