/*
 * Reads a bitmap's FreeImage tags into rows, writes them as tab-separated text grouped by metadata
 * model, and splits such text back into fields for display. The format has no escaping. It relies
 * on pvMetadataFieldText having removed tabs and line breaks from each field before pvMetadataLine
 * joins them.
 */
#include "print/pvMetadataPages.h"

#include <wx/tokenzr.h>

#include <cstring>

#include "engine/pvImageEngine.h"

namespace {

// The original-size markers of a reduced JPEG decode (see
// GetOriginalJpegSize): ours, not the file's.
bool IsEngineMarker(int model, const char* key) {
  return model == FIMD_COMMENTS && key &&
         (std::strcmp(key, "OriginalJPEGWidth") == 0 ||
          std::strcmp(key, "OriginalJPEGHeight") == 0);
}

}  // namespace

wxString pvMetadataFieldText(const char* raw) {
  if (!raw || !*raw) return wxString();
  wxString text = wxString::FromUTF8(raw);
  // FromUTF8 gives an empty string for invalid UTF-8; Latin-1 has a character for each byte, so
  // the text is still shown.
  if (text.empty()) text = wxString(raw, wxConvISO8859_1);
  wxString flat;
  flat.reserve(text.length());
  bool blank = false;
  for (wxUniChar c : text) {
    const bool breaking = c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    if (breaking) {
      // A run of breaking characters becomes one blank, so "a\r\n\tb" turns into "a b". Ordinary
      // spaces are kept and end the run.
      if (!blank) flat += ' ';
      blank = true;
      continue;
    }
    flat += c;
    blank = false;
  }
  flat.Trim(true);
  return flat;
}

std::vector<pvMetadataRow> pvReadMetadataModel(FIBITMAP* bitmap, int model) {
  std::vector<pvMetadataRow> rows;
  // A null bitmap or a model outside this range yields no rows rather than reaching FreeImage.
  if (!bitmap || model < FIMD_COMMENTS || model > FIMD_EXIF_RAW) return rows;
  const FREE_IMAGE_MDMODEL m = FREE_IMAGE_MDMODEL(model);
  const unsigned count = FreeImage_GetMetadataCount(m, bitmap);
  if (count == 0) return rows;
  FITAG* tag = nullptr;
  FIMETADATA* search = FreeImage_FindFirstMetadata(m, bitmap, &tag);
  if (!search) return rows;
  unsigned seen = 0;
  do {
    // Leaves the loop rather than the function, so the search handle is still closed.
    if (!tag) break;
    ++seen;
    const char* key = FreeImage_GetTagKey(tag);
    // In a do-while loop this jumps to the condition, so the search still advances. The marker has
    // already been counted in `seen`, which keeps pace with `count`.
    if (IsEngineMarker(model, key)) continue;
    pvMetadataRow row;
    row.key = pvMetadataFieldText(key);
    // The text is in a buffer the next call reuses: taken at once.
    row.value = pvMetadataFieldText(FreeImage_TagToString(m, tag, nullptr));
    row.description = pvMetadataFieldText(FreeImage_GetTagDescription(tag));
    rows.push_back(row);
  } while (seen < count && FreeImage_FindNextMetadata(search, &tag));
  FreeImage_FindCloseMetadata(search);
  return rows;
}

wxString pvMetadataLine(const pvMetadataRow& row) {
  return row.key + '\t' + row.value + '\t' + row.description + '\n';
}

wxArrayString pvCollectMetadataPages(FIBITMAP* bitmap) {
  wxArrayString pairs;
  for (int model = pvFirstSheetModel; model <= pvLastSheetModel; ++model) {
    const std::vector<pvMetadataRow> rows = pvReadMetadataModel(bitmap, model);
    // A model without rows gets no page, so a picture whose only comments are the engine's markers
    // shows no comments page.
    if (rows.empty()) continue;
    wxString text;
    for (const pvMetadataRow& row : rows) text += pvMetadataLine(row);
    pairs.Add(GetMetadataModelName(model));
    pairs.Add(text);
  }
  return pairs;
}

std::vector<std::array<wxString, 3>> pvParseMetadataPage(const wxString& text) {
  std::vector<std::array<wxString, 3>> rows;
  // This mode skips empty tokens, so the newline ending the last line adds no row.
  wxStringTokenizer lines(text, "\n", wxTOKEN_STRTOK);
  while (lines.HasMoreTokens()) {
    const wxString line = lines.GetNextToken();
    if (line.empty()) continue;
    std::array<wxString, 3> fields;
    // Only the first two tabs separate fields. "k\tv" leaves the description empty, and further
    // tabs stay within the description.
    const int first = line.Find('\t');
    if (first == wxNOT_FOUND) {
      fields[0] = line;
    } else {
      fields[0] = line.Left(first);
      const wxString rest = line.Mid(first + 1);
      const int second = rest.Find('\t');
      if (second == wxNOT_FOUND) {
        fields[1] = rest;
      } else {
        fields[1] = rest.Left(second);
        fields[2] = rest.Mid(second + 1);
      }
    }
    rows.push_back(fields);
  }
  return rows;
}
