/*
 * Picks an editor by what desktop entries say of themselves: pvChooseEditor walks the list in
 * order and takes the first entry not excluded by id that pvDeclaresEditing accepts.
 */
#include "frame/pvEditorChoice.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text) {
  // The unsigned char matters: std::tolower is undefined for the negative values that UTF-8 bytes
  // can have as plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

bool HasCategory(const std::string& categories, const std::string& wanted) {
  size_t begin = 0;
  while (begin <= categories.size()) {
    size_t end = categories.find(';', begin);
    if (end == std::string::npos) end = categories.size();
    // Compares whole entries, so "Graphics" does not match within "2DGraphics".
    if (categories.compare(begin, end - begin, wanted) == 0) return true;
    begin = end + 1;
  }
  return false;
}

}  // namespace

bool pvDeclaresEditing(const pvEditorCandidate& candidate) {
  for (const std::string* text :
       {&candidate.name, &candidate.genericName, &candidate.comment, &candidate.keywords})
    if (Lower(*text).find("edit") != std::string::npos) return true;
  // Tested after the texts, so a Viewer that mentions "edit" still counts as an editor.
  if (HasCategory(candidate.categories, "Viewer")) return false;
  for (const char* category : {"RasterGraphics", "VectorGraphics", "2DGraphics", "Photography"})
    if (HasCategory(candidate.categories, category)) return true;
  return false;
}

int pvChooseEditor(const std::vector<pvEditorCandidate>& recommended, const std::string& ownId,
                   const std::string& defaultId) {
  for (size_t i = 0; i < recommended.size(); ++i) {
    const pvEditorCandidate& candidate = recommended[i];
    // Without a default application, an entry with an empty id is not mistaken for it.
    if (candidate.id == ownId || (!defaultId.empty() && candidate.id == defaultId)) continue;
    if (pvDeclaresEditing(candidate)) return int(i);
  }
  return -1;
}
