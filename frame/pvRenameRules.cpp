#include "frame/pvRenameRules.h"

#include "engine/pvPathBytes.h"

#include <wx/filename.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

namespace {

bool IsDots(const wxString& name) { return name == "." || name == ".."; }

}  // namespace

pvNameProblem pvCheckNewName(const wxString& name) {
  if (wxString(name).Trim(true).Trim(false).empty()) return pvNameProblem::blank;
  if (name.Contains("/")) return pvNameProblem::separator;
  if (IsDots(name)) return pvNameProblem::dots;
  return pvNameProblem::none;
}

pvNameProblem pvCheckNewDirectoryName(const wxString& name) {
  const wxString trimmed = wxString(name).Trim(true).Trim(false);
  if (trimmed.empty()) return pvNameProblem::blank;
  if (trimmed.Contains("/")) return pvNameProblem::separator;
  if (trimmed == "." || trimmed.Contains("..")) return pvNameProblem::dots;
  return pvNameProblem::none;
}

wxString pvSiblingPath(const wxString& path, const wxString& name) {
  wxString parent = path;
  // A folder may be given with a trailing separator; its name is still the
  // last component.
  while (parent.length() > 1 && parent.EndsWith("/")) parent.RemoveLast();
  parent = parent.BeforeLast('/');
  return parent + "/" + name;
}

wxString pvNewDirectoryPath(const wxString& selected, bool selectedIsFile, const wxString& name) {
  if (selected.empty()) return wxString();
  const wxString trimmed = wxString(name).Trim(true).Trim(false);
  wxString folder = selectedIsFile ? wxFileName(selected).GetPath() : selected;
  if (folder.empty()) folder = "/";
  if (!folder.EndsWith("/")) folder += "/";
  return folder + trimmed;
}

bool pvPathExists(const wxString& path) {
  struct stat info;
  return !path.empty() && lstat(pvPathBytes(path).c_str(), &info) == 0;
}

pvRenameResult pvRenamePath(const wxString& from, const wxString& to, bool overwrite) {
  const std::string sourceBytes = pvPathBytes(from);
  const std::string targetBytes = pvPathBytes(to);
  const char* source = sourceBytes.c_str();
  const char* target = targetBytes.c_str();
  if (overwrite)
    return std::rename(source, target) == 0 ? pvRenameResult::done : pvRenameResult::failed;
  // The kernel refuses to replace an existing name in the same step as the
  // rename, so a name that appears meanwhile is never lost.
  if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
    return pvRenameResult::done;
  if (errno == EEXIST) return pvRenameResult::exists;
  if (errno != EINVAL && errno != ENOSYS) return pvRenameResult::failed;
  // A file system without that mode: a link cannot replace anything either;
  // it is the old name's removal that completes the rename.
  if (link(source, target) == 0) {
    if (unlink(source) == 0) return pvRenameResult::done;
    unlink(target);
    return pvRenameResult::failed;
  }
  if (errno == EEXIST) return pvRenameResult::exists;
  // Folders cannot be linked: a check just before the rename is the best
  // that remains.
  if (pvPathExists(to)) return pvRenameResult::exists;
  return std::rename(source, target) == 0 ? pvRenameResult::done : pvRenameResult::failed;
}
