/*
 * Turns the listing's flat entry names into a list of nodes where a folder stands before
 * everything inside it, so a node's `parent` index is smaller than its own. Folders are made when
 * an entry's path first needs them and found again through a map that lives for one call.
 */
#include "engine/pvArchiveTree.h"

#include <string>
#include <unordered_map>

#include "engine/pvArchiveNaming.h"
#include "engine/pvPathBytes.h"

void pvArchiveTree::Build(const pvArchiveListing& listing, pvArchiveLocation::Kind kind,
                          const wxString& archiveName, const PictureTest& isPicture) {
  nodes.clear();
  members = 0;
  if (kind == pvArchiveLocation::Plain || pvArchiveIsSingle(kind)) {
    if (listing.entries.empty()) return;
    const wxString name =
        kind == pvArchiveLocation::Plain ? archiveName : pvArchiveSingleName(archiveName);
    if (!isPicture(name)) return;
    nodes.push_back(Node{-1, name, name, false});
    members = 1;
    return;
  }
  // Folders by their path of bytes, "/" separated.
  std::unordered_map<std::string, int> folders;
  for (const pvArchiveListing::Entry& entry : listing.entries) {
    // Folder entries are skipped, so a folder with nothing in it gets no node.
    if (entry.type == pvArchiveListing::EntryType::Folder) continue;
    const std::string& name = entry.name;
    int parent = -1;
    std::string folderPath;
    size_t start = 0;
    for (;;) {
      const size_t slash = name.find('/', start);
      if (slash == std::string::npos) break;
      const std::string component = name.substr(start, slash - start);
      start = slash + 1;
      if (component.empty() || component == ".") continue;
      // For "a//b/c.png" this gives "a", then "a/b"; the empty component adds nothing, and "c.png"
      // remains for the label below.
      folderPath += folderPath.empty() ? component : "/" + component;
      const auto found = folders.find(folderPath);
      if (found != folders.end()) {
        parent = found->second;
        continue;
      }
      wxString path = pvPathFromBytes(folderPath);
      path.Replace("/", "\\");
      nodes.push_back(Node{parent, pvPathFromBytes(component), path, true});
      parent = int(nodes.size()) - 1;
      folders.emplace(folderPath, parent);
    }
    const wxString label = pvPathFromBytes(name.substr(start));
    // A name ending in a slash leaves an empty label and makes folders only.
    if (label.empty() || !isPicture(label)) continue;
    wxString path = pvPathFromBytes(name);
    path.Replace("/", "\\");
    nodes.push_back(Node{parent, label, path, false});
    ++members;
  }
}
