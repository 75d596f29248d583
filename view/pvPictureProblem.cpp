#include "view/pvPictureProblem.h"

#include <wx/intl.h>

namespace {

struct MessageKind {
  const char* text;  // a part of the library's text, compared without case
  pvPictureProblemKind kind;
};

// First match wins. libjpeg, libpng and libtiff word the same trouble
// differently; everything not listed counts as damage.
const MessageKind kMessageKinds[] = {
    {"empty input file", pvPictureProblemKind::empty},
    {"premature end", pvPictureProblemKind::cutShort},
    {"unexpected end", pvPictureProblemKind::cutShort},
    {"not enough image data", pvPictureProblemKind::cutShort},
    {"truncated", pvPictureProblemKind::cutShort},
};

wxString ReasonFor(pvPictureProblemKind kind, bool shown) {
  switch (kind) {
    case pvPictureProblemKind::empty:
      return _("The file is empty.");
    case pvPictureProblemKind::cutShort:
      return _("The picture is cut short; its lower part is missing.");
    case pvPictureProblemKind::damaged:
      return shown ? _("The picture is damaged; parts of it may look wrong.")
                   : _("The file is not a picture or is damaged.");
    case pvPictureProblemKind::none:
    case pvPictureProblemKind::ownWords:
      break;
  }
  return wxString();
}

// Which of two kinds says more: an empty file over a cut one over damage.
int Weight(pvPictureProblemKind kind) {
  switch (kind) {
    case pvPictureProblemKind::empty:
      return 3;
    case pvPictureProblemKind::cutShort:
      return 2;
    case pvPictureProblemKind::damaged:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

pvPictureProblemKind pvClassifyPictureMessage(const wxString& text) {
  const wxString lower = text.Lower();
  for (const MessageKind& entry : kMessageKinds) {
    if (lower.Contains(entry.text)) return entry.kind;
  }
  return pvPictureProblemKind::damaged;
}

wxString pvDescribePictureProblem(const std::vector<wxString>& texts, const wxString& location,
                                  bool shown, bool emptyFile) {
  pvPictureProblemKind worst = emptyFile ? pvPictureProblemKind::empty : pvPictureProblemKind::none;
  wxString own;
  const wxString head = location + ": ";
  for (const wxString& text : texts) {
    wxString bare = text;
    if (!location.empty() && text.StartsWith(head, &bare)) {
      // The library's text, named by the engine.
    } else if (!location.empty() && text.Contains(location)) {
      // The program's own words name the picture themselves.
      if (own.empty()) own = text;
      continue;
    }
    const pvPictureProblemKind kind = pvClassifyPictureMessage(bare);
    if (Weight(kind) > Weight(worst)) worst = kind;
  }
  if (worst != pvPictureProblemKind::none) return ReasonFor(worst, shown);
  if (!own.empty()) return own;
  return shown ? wxString() : ReasonFor(pvPictureProblemKind::damaged, false);
}

wxString pvPictureDisplayName(const wxString& shownLocation) {
  const size_t slash = shownLocation.find_last_of("/\\");
  if (slash == wxString::npos || slash + 1 >= shownLocation.size()) return shownLocation;
  return shownLocation.substr(slash + 1);
}
