#ifndef PV_FRAME_PVEDITORCHOICE_H
#define PV_FRAME_PVEDITORCHOICE_H

// Which of the applications the desktop recommends for a picture's type is
// its editor: "External Editor" must not open the picture where a double
// click opens it (the default viewer) nor in this program. Needs no display.

#include <string>
#include <vector>

/// What a desktop entry says of itself, as far as choosing an editor goes.
struct pvEditorCandidate {
  std::string id;           ///< desktop file id, "gimp.desktop"
  std::string name;         ///< Name
  std::string genericName;  ///< GenericName
  std::string comment;      ///< Comment
  std::string keywords;     ///< Keywords, joined by ";"
  std::string categories;   ///< Categories as written, "Graphics;2DGraphics;"
};

/// True when the entry declares that it edits pictures: a drawing or
/// painting category (RasterGraphics, VectorGraphics, 2DGraphics or
/// Photography) on an entry that is not a mere Viewer, or the word "edit"
/// ("editor", "editing", …) in its name, generic name, comment or keywords.
bool pvDeclaresEditing(const pvEditorCandidate& candidate);

/// The index in `recommended` (the desktop's order) of the first entry that
/// declares editing and is neither `ownId` (this program) nor `defaultId`
/// (the type's default application); -1 when there is none.
int pvChooseEditor(const std::vector<pvEditorCandidate>& recommended, const std::string& ownId,
                   const std::string& defaultId);

#endif  // PV_FRAME_PVEDITORCHOICE_H
