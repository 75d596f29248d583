#include "browse/pvGenericDirCtrl.h"

#include <wx/dataobj.h>
#include <wx/dir.h>
#include <wx/dnd.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/pvApp.h"
#include "browse/pvDirFilter.h"
#include "browse/pvSidewaysScroll.h"
#include "browse/pvVirtualDirCtrl.h"
#include "engine/pvLoadThread.h"
#include "engine/pvPrefetchOrder.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFileOperation.h"
#include "frame/pvFrame.h"
#include "view/pvSingleScrolled.h"

namespace {

// The splitter sizes the tree at once; a start size that holds the filter
// choice keeps the toolkit from sizing the inner tree below zero meanwhile.
const wxSize kInitialSize(250, 300);

// The toolkit's own order of a folder's entries: without regard to case,
// ties broken by the exact text so that the order is total.
int CompareNames(const wxString& a, const wxString& b) {
  const int c = a.CmpNoCase(b);
  return c != 0 ? c : a.Cmp(b);
}

// The folder the toolkit's tree starts at: none. Folding the tree again
// right after (as the constructor must) would throw its listing away.
const wxString kStartFolder;

}  // namespace

wxBEGIN_EVENT_TABLE(pvGenericDirCtrl, wxGenericDirCtrl)
    EVT_TREE_SEL_CHANGING(wxID_ANY, pvGenericDirCtrl::OnSelChanging)
        EVT_TREE_SEL_CHANGED(wxID_ANY, pvGenericDirCtrl::OnSelChanged)
            EVT_TREE_BEGIN_DRAG(wxID_ANY, pvGenericDirCtrl::OnBeginDrag)
                EVT_SET_FOCUS(pvGenericDirCtrl::OnSetFocus)
                    EVT_CONTEXT_MENU(pvGenericDirCtrl::OnContextMenu) wxEND_EVENT_TABLE()

                        pvGenericDirCtrl::pvGenericDirCtrl(wxWindow* parent, pvFrame* frame)
    : wxGenericDirCtrl(parent, wxID_ANY, kStartFolder, wxDefaultPosition, kInitialSize,
                       wxSUNKEN_BORDER | wxDIRCTRL_SHOW_FILTERS, pvDirFilterString(), 0),
      frame(frame) {
  BuildContextMenu();
  ShowHidden(true);
  if (wxDirFilterListCtrl* choice = GetFilterListCtrl())
    choice->Bind(wxEVT_CHOICE, &pvGenericDirCtrl::OnFilterChoice, this);
  GetTreeCtrl()->Bind(wxEVT_SIZE, &pvGenericDirCtrl::OnTreeSize, this);
  pvKeepSidewaysScroll(GetTreeCtrl());
  bool locatePending = false;
  for (const wxString& command : wxGetApp().commands)
    if (command.StartsWith("locate")) locatePending = true;
  if (!locatePending) SetDefaultPath(StartFolder(wxGetApp().settings));
  // The toolkit expanded its start folder before this class could list it;
  // folding it again lets every folder be listed here.
  CollapseTree();
}

pvGenericDirCtrl::~pvGenericDirCtrl() { delete contextMenu; }

void pvGenericDirCtrl::DoResize() {
  wxTreeCtrl* tree = GetTreeCtrl();
  if (!tree) return;
  const wxSize size = GetClientSize();
  wxDirFilterListCtrl* choice = GetFilterListCtrl();
  if (choice && !choice->IsShown()) choice = nullptr;
  const int choiceHeight = choice ? choice->GetBestSize().GetHeight() : 0;
  const int treeHeight =
      std::max(0, choice ? size.GetHeight() - choiceHeight - kFilterSpacing : size.GetHeight());
  tree->SetSize(0, 0, std::max(0, size.GetWidth()), treeHeight);
  if (choice)
    choice->SetSize(0, treeHeight + kFilterSpacing, std::max(0, size.GetWidth()), choiceHeight);
}

wxString pvGenericDirCtrl::ItemPath(const wxTreeItemId& item) const {
  if (!item.IsOk()) return wxString();
  auto* data = static_cast<wxDirItemData*>(GetTreeCtrl()->GetItemData(item));
  return data ? data->m_path : wxString();
}

bool pvGenericDirCtrl::ItemIsDir(const wxTreeItemId& item) const {
  if (!item.IsOk()) return false;
  auto* data = static_cast<wxDirItemData*>(GetTreeCtrl()->GetItemData(item));
  return data && data->m_isDir;
}

void pvGenericDirCtrl::ListFolder(const wxString& path, std::vector<wxString>* dirs,
                                  std::vector<wxString>* files) {
  wxBusyCursor busy;
  wxLogNull quiet;  // an unreadable folder simply lists nothing
  // What a killed copy, move or save left behind goes before anyone sees it;
  // one more pass over names already in memory costs next to nothing.
  pvRemoveStaleTemporaries(path);
  const int hidden = GetShowHidden() ? wxDIR_HIDDEN : 0;
  wxDir dir(path);
  if (dir.IsOpened()) {
    wxString name;
    // A name the file-name encoding cannot represent comes back empty; it
    // could be neither shown nor opened, so it is left out.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS | hidden); more;
         more = dir.GetNext(&name))
      if (!name.empty() && name != "." && name != "..") dirs->push_back(name);
    const wxArrayString patterns = pvDirFilterPatterns(GetFilter(), GetFilterIndex());
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | hidden); more;
         more = dir.GetNext(&name))
      if (pvDirFilterMatches(name, patterns)) files->push_back(name);
  }
  auto less = [](const wxString& a, const wxString& b) { return CompareNames(a, b) < 0; };
  std::sort(dirs->begin(), dirs->end(), less);
  std::sort(files->begin(), files->end(), less);
}

wxTreeItemId pvGenericDirCtrl::AddEntry(const wxTreeItemId& parentId, size_t position,
                                        const wxString& folder, const wxString& name, bool isDir) {
  wxTreeCtrl* tree = GetTreeCtrl();
  const wxString path =
      wxEndsWithPathSeparator(folder) ? folder + name : folder + wxFILE_SEP_PATH + name;
  if (isDir) {
    const wxTreeItemId id = tree->InsertItem(parentId, position, name, wxFileIconsTable::folder, -1,
                                             new wxDirItemData(path, name, true));
    tree->SetItemImage(id, wxFileIconsTable::folder_open, wxTreeItemIcon_Expanded);
    tree->SetItemHasChildren(id);
    return id;
  }
  int icon = wxFileIconsTable::file;
  if (name.Find('.') != wxNOT_FOUND) icon = wxTheFileIconsTable->GetIconID(name.AfterLast('.'));
  return tree->InsertItem(parentId, position, name, icon, -1, new wxDirItemData(path, name, false));
}

void pvGenericDirCtrl::ExpandDir(wxTreeItemId parentId) {
  wxTreeCtrl* tree = GetTreeCtrl();
  auto* data = static_cast<wxDirItemData*>(tree->GetItemData(parentId));
  if (!data || data->m_isExpanded || parentId == GetRootId()) {
    wxGenericDirCtrl::ExpandDir(parentId);
    return;
  }
  data->m_isExpanded = true;
  std::vector<wxString> dirs, files;
  ListFolder(data->m_path, &dirs, &files);
  tree->SetItemHasChildren(parentId, !dirs.empty() || !files.empty());
  size_t position = 0;
  for (const wxString& name : dirs) AddEntry(parentId, position++, data->m_path, name, true);
  for (const wxString& name : files) AddEntry(parentId, position++, data->m_path, name, false);
}

bool pvGenericDirCtrl::RefreshFolder(const wxString& folder) {
  wxString wanted = folder;
  while (wanted.length() > 1 && wxEndsWithPathSeparator(wanted)) wanted.RemoveLast();
  if (wanted.empty()) return false;
  wxTreeCtrl* tree = GetTreeCtrl();
  bool found = false;
  // Only what the tree has listed: a folder it never read is read fresh
  // when it is opened. The same folder may stand under several top items
  // (the root, the home folder).
  std::vector<wxTreeItemId> stack{GetRootId()};
  while (!stack.empty()) {
    const wxTreeItemId item = stack.back();
    stack.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie)) {
      auto* data = static_cast<wxDirItemData*>(tree->GetItemData(child));
      if (!data || !data->m_isDir || !data->m_isExpanded) continue;
      wxString path = data->m_path;
      while (path.length() > 1 && wxEndsWithPathSeparator(path)) path.RemoveLast();
      if (path == wanted) {
        RelistItem(child);
        found = true;
      } else if (wanted.StartsWith(wxEndsWithPathSeparator(path) ? path : path + wxFILE_SEP_PATH)) {
        stack.push_back(child);
      }
    }
  }
  return found;
}

void pvGenericDirCtrl::RelistItem(const wxTreeItemId& item) {
  wxTreeCtrl* tree = GetTreeCtrl();
  auto* data = static_cast<wxDirItemData*>(tree->GetItemData(item));
  if (!data) return;
  std::vector<wxString> dirs, files;
  ListFolder(data->m_path, &dirs, &files);
  // What the folder holds now, in the tree's order: folders, then files.
  std::vector<std::pair<wxString, bool>> wanted;
  for (const wxString& name : dirs) wanted.emplace_back(name, true);
  for (const wxString& name : files) wanted.emplace_back(name, false);
  // Entries that are gone go, with whatever was open below them.
  std::vector<wxTreeItemId> gone, kept;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
       child = tree->GetNextChild(item, cookie)) {
    const std::pair<wxString, bool> entry(tree->GetItemText(child), ItemIsDir(child));
    if (std::find(wanted.begin(), wanted.end(), entry) == wanted.end())
      gone.push_back(child);
    else
      kept.push_back(child);
  }
  for (const wxTreeItemId& child : gone) tree->Delete(child);
  // What stays is in the same order; new entries go in between, and what
  // stays keeps its own listing and expansion.
  size_t position = 0, next = 0;
  for (const auto& [name, isDir] : wanted) {
    if (next < kept.size() && tree->GetItemText(kept[next]) == name &&
        ItemIsDir(kept[next]) == isDir)
      ++next;
    else
      AddEntry(item, position, data->m_path, name, isDir);
    ++position;
  }
  tree->SetItemHasChildren(item, !wanted.empty());
}

bool pvGenericDirCtrl::LocatePath(const wxString& path) {
  SetPath(path);
  if (!GetFilePath().empty()) {
    RevealSelection();
    return true;
  }
  wxTreeCtrl* tree = GetTreeCtrl();
  const wxTreeItemId folder = tree->GetSelection();
  if (!folder.IsOk()) return false;
  // The toolkit lists a folder's subfolders first, then its files.
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(folder, cookie); child.IsOk();
       child = tree->GetNextChild(folder, cookie)) {
    tree->SelectItem(child);
    if (!GetFilePath().empty()) {
      RevealSelection();
      return true;
    }
  }
  SetPath(path);
  RevealSelection();
  return false;
}

void pvGenericDirCtrl::RevealSelection() {
  wxTreeCtrl* tree = GetTreeCtrl();
  const wxTreeItemId item = tree->GetSelection();
  if (item.IsOk()) tree->EnsureVisible(item);
}

void pvGenericDirCtrl::RefreshDirectory(bool parent) {
  wxTreeCtrl* tree = GetTreeCtrl();
  wxTreeItemId item = tree->GetSelection();
  if (!item.IsOk()) return;
  if (parent || !GetFilePath().empty()) item = tree->GetItemParent(item);
  if (!item.IsOk() || item == GetRootId()) return;
  CollapseDir(item);
  ExpandDir(item);
  tree->Expand(item);
}

void pvGenericDirCtrl::SwitchFilter(int index) {
  const wxString current = GetPath();
  if (wxDirFilterListCtrl* choice = GetFilterListCtrl()) choice->SetSelection(index);
  SetFilterIndex(index);
  ReCreateTree();
  if (!current.empty()) ExpandPath(current);
}

wxString pvGenericDirCtrl::GetCurrentDirectory() {
  wxTreeCtrl* tree = GetTreeCtrl();
  const wxTreeItemId item = tree->GetSelection();
  if (!item.IsOk()) return wxString();
  if (ItemIsDir(item)) return ItemPath(item);
  const wxTreeItemId parent = tree->GetItemParent(item);
  if (!parent.IsOk() || parent == GetRootId()) return wxString();
  return ItemPath(parent);
}

wxString pvGenericDirCtrl::GetPathAfterRemoval() {
  wxTreeCtrl* tree = GetTreeCtrl();
  const wxTreeItemId item = tree->GetSelection();
  if (!item.IsOk()) return wxString();
  wxTreeItemId next = tree->GetNextSibling(item);
  if (!next.IsOk()) next = tree->GetPrevSibling(item);
  if (!next.IsOk()) next = tree->GetItemParent(item);
  if (!next.IsOk() || next == GetRootId()) return wxString();
  return ItemPath(next);
}

void pvGenericDirCtrl::PrefetchNeighbours() {
  pvApp& app = wxGetApp();
  if (!app.loadThread) return;
  app.loadThread->ClearQueue(true);
  wxTreeCtrl* tree = GetTreeCtrl();
  const wxTreeItemId selected = tree->GetSelection();
  if (!selected.IsOk() || ItemIsDir(selected)) return;
  const wxTreeItemId parent = tree->GetItemParent(selected);
  if (!parent.IsOk()) return;

  // Only the files among the siblings: a folder is no picture to load.
  std::vector<wxString> paths;
  int at = -1;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
       child = tree->GetNextChild(parent, cookie)) {
    if (ItemIsDir(child)) continue;
    if (child == selected) at = static_cast<int>(paths.size());
    paths.push_back(ItemPath(child));
  }

  const pvSettings& settings = app.settings;
  wxSize size(0, 0);
  if (!settings.loadCompletely && frame && frame->pictureView)
    size = frame->pictureView->GetClientSize();
  const int rotation = settings.fixedRotation ? settings.rotation : 0;
  for (int index : pvPrefetchOrder(at, static_cast<int>(paths.size()), settings.prefetchCounts))
    app.loadThread->Append(paths[index], false, size.x, size.y, rotation);
}

void pvGenericDirCtrl::StartFileDrag(wxTreeEvent& event) {
  if (frame && frame->archiveShown) return;
  const wxString path = ItemPath(event.GetItem());
  if (path.empty()) return;
  wxFileDataObject data;
  data.AddFile(path);
  wxDropSource source(data, GetTreeCtrl());
  source.DoDragDrop(wxDrag_CopyOnly);
}

void pvGenericDirCtrl::BuildContextMenu() {
  delete contextMenu;
  contextMenu = new wxMenu;
  contextMenu->Append(pvID_CUT_FILE, _("Cu&t File\tCtrl+X"));
  contextMenu->Append(pvID_COPY_FILE, _("&Copy File\tCtrl+C"));
  contextMenu->Append(pvID_PASTE_FILE, _("&Paste File\tCtrl+V"));
  contextMenu->Append(pvID_DELETE_FILE, _("&Delete File\tDEL"));
  contextMenu->AppendSeparator();
  contextMenu->Append(pvID_MOVE_FILE_TO, _("&Move File To..."));
  contextMenu->Append(pvID_COPY_FILE_TO, _("Cop&y File To..."));
  contextMenu->AppendSeparator();
  contextMenu->Append(pvID_NEW_DIRECTORY, _("&New Directory"));
  contextMenu->Append(pvID_RENAME_FILE, _("&Rename File\tF2"));
  contextMenu->Append(pvID_SAVE_AS, _("Save &As..."));
  contextMenu->AppendSeparator();
  contextMenu->Append(pvID_PAGE_SETUP, _("Pa&ge Setup"));
  contextMenu->Append(pvID_PRINT_PREVIEW, _("Print Pre&view...\tShift+P"));
  contextMenu->Append(pvID_PRINT, _("&Print\tCtrl+P"));
  contextMenu->AppendSeparator();
  contextMenu->Append(pvID_EXPLORE, _("Explore"));
  contextMenu->AppendSeparator();
  contextMenu->Append(pvID_PROPERTIES, _("Pr&operties\t["));
  contextMenu->Append(pvID_METADATA, _("M&etadata\t]"));
  contextMenu->Enable(pvID_SAVE_AS, wxGetApp().IsFileSelected());
}

void pvGenericDirCtrl::OnSelChanging(wxTreeEvent& event) {
  // Edits in memory are not lost to a click, a key or a step of the show.
  // The tree looks at a veto only when the event counts as handled.
  if (frame && event.GetItem().IsOk() && !frame->LeaveEditsFor(GetPath(event.GetItem())))
    event.Veto();
  else
    event.Skip();
}

void pvGenericDirCtrl::OnSelChanged(wxTreeEvent& event) {
  event.Skip();
  if (!event.GetItem().IsOk()) return;
  pvApp& app = wxGetApp();
  const int filter = GetFilterIndex();
  const bool archiveMode = frame && frame->archiveShown;
  const wxString path = GetFilePath();
  if (filter == 1 || (filter == 2 && archiveMode)) {
    // The archive tree opens archives itself; the view is left alone.
    if (frame && frame->archiveCtrl) frame->archiveCtrl->OpenArchive(path);
  } else if (path.empty()) {
    app.SetFileSelected(false);
  } else {
    if (!app.suppressShow && frame && frame->pictureView)
      frame->pictureView->ShowPicture(path, false, false);
    app.SetFileSelected(true);
    if (app.settings.prefetch) PrefetchNeighbours();
  }
  if (frame && !path.empty()) frame->RecordHistory(path);
}

void pvGenericDirCtrl::OnBeginDrag(wxTreeEvent& event) {
  StartFileDrag(event);
  event.Skip();
}

void pvGenericDirCtrl::OnSetFocus(wxFocusEvent& event) {
  GetTreeCtrl()->SetFocus();
  event.Skip();
}

void pvGenericDirCtrl::OnContextMenu(wxContextMenuEvent&) {
  if (contextMenu) PopupMenu(contextMenu);
}

void pvGenericDirCtrl::OnTreeSize(wxSizeEvent& event) {
  event.Skip();
  // A tree that was hidden, or is still being laid out, cannot scroll its
  // selection into view; each new height gets another chance, once the
  // toolkit has laid the tree out at it.
  const int height = event.GetSize().GetHeight();
  if (height != treeHeight && height > 1) CallAfter(&pvGenericDirCtrl::RevealSelection);
  treeHeight = height;
}

void pvGenericDirCtrl::OnFilterChoice(wxCommandEvent& event) {
  // The toolkit's own handler then sets the index and rebuilds the tree.
  event.Skip();
  if (!frame) return;
  const int index = event.GetSelection();
  if (index == 0 && frame->archiveShown) frame->SetArchivePanel(false);
  if (index == 1 && !frame->archiveShown) frame->SetArchivePanel(true);
}
