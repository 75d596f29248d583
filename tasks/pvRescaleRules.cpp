/*
 * Turns what the user typed or chose into sizes, filter numbers and paths, and works out the size
 * and place of each copy. The parser of sizes tolerates blanks and either case of the x, and
 * leaves its outputs alone on failure. Folder tests compare text with "/" as separator, so both
 * sides must be normalised first, which pvNormaliseFolder does.
 */
#include "tasks/pvRescaleRules.h"

#include <wx/filename.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "engine/pvFreeImage.h"
#include "engine/pvImageEngine.h"

const wxSize kPvRescaleSizes[13] = {
    {320, 240},   {480, 360},   {640, 480},  {800, 600},  {1024, 768},  {1280, 960}, {1400, 1050},
    {1600, 1200}, {1280, 1024}, {1280, 800}, {1440, 900}, {1680, 1050}, {1920, 1200}};

// wxTRANSLATE only marks the texts for translators; each use looks them up with wxGetTranslation.
// The index is the filter number, as in kFilterNames.
const char* const kPvRescaleFilterLabels[6] = {
    wxTRANSLATE("Bo&x"),      wxTRANSLATE("&Bicubic"),     wxTRANSLATE("Bi&linear"),
    wxTRANSLATE("B-&Spline"), wxTRANSLATE("&Catmull-Rom"), wxTRANSLATE("&Lanczos")};

namespace {

const char* const kFilterNames[6] = {"box",     "bicubic",    "bilinear",
                                     "bspline", "catmullrom", "lanczos"};

// Takes digits only, so signs, inner blanks and decimals fail. Five digits are enough for 65535;
// 70000 passes the length test and fails the range test.
bool ReadNumber(const wxString& text, int* value) {
  if (text.empty() || text.length() > 5) return false;
  long number = 0;
  for (wxUniChar c : text)
    if (c < '0' || c > '9') return false;
  if (!text.ToLong(&number) || number < 1 || number > 65535) return false;
  *value = int(number);
  return true;
}

wxString WithoutMnemonic(const wxString& label) {
  wxString plain = label;
  plain.Replace("&", "");
  return plain;
}

}  // namespace

wxString pvFormatRescaleSize(int width, int height) {
  return wxString::Format("%d x %d", width, height);
}

bool pvParseRescaleSize(const wxString& text, int* width, int* height) {
  wxString size = text;
  size.Trim(true).Trim(false);
  size.Replace(wxString::FromUTF8("\xC3\x97"), "x");
  size.Replace("X", "x");
  // Splits at the first x: "1x2x3" leaves "2x3" as the second number, which ReadNumber refuses.
  const int x = size.Find('x');
  if (x == wxNOT_FOUND) return false;
  wxString first = size.Left(size_t(x));
  wxString second = size.Mid(size_t(x) + 1);
  first.Trim(true);
  second.Trim(false);
  int w = 0, h = 0;
  if (!ReadNumber(first, &w) || !ReadNumber(second, &h)) return false;
  *width = w;
  *height = h;
  return true;
}

int pvFindRescaleFilter(const wxString& text) {
  // The mnemonic marks go from both sides of the comparison, so "&Lanczos" and "lanczos" both give
  // 5.
  const wxString wanted = WithoutMnemonic(text).Trim(true).Trim(false);
  for (int i = 0; i < 6; ++i) {
    if (wanted.CmpNoCase(kFilterNames[i]) == 0 ||
        wanted.CmpNoCase(WithoutMnemonic(kPvRescaleFilterLabels[i])) == 0 ||
        wanted.CmpNoCase(WithoutMnemonic(wxGetTranslation(kPvRescaleFilterLabels[i]))) == 0)
      return i;
  }
  return -1;
}

wxString pvRescaleFilterName(int filter) {
  return filter >= 0 && filter < 6 ? wxString(kFilterNames[filter]) : wxString();
}

wxSize pvRescaleTarget(const wxSize& picture, int width, int height) {
  // Strictly wider, so a square picture takes the turned size: 1000 x 1000 with 640 x 480 gets 480
  // x 640.
  if (picture.GetWidth() > picture.GetHeight()) return wxSize(width, height);
  return wxSize(height, width);
}

wxSize pvRescaleFitTarget(const wxSize& picture, int width, int height) {
  const wxSize box = pvRescaleTarget(picture, width, height);
  // A 2000 x 3000 picture within 640 x 480 has the box 480 x 640. 2000 * 640 is less than 3000 *
  // 480, so the height is 640 and the width (2 * 2000 * 640 + 3000) / 6000 = 427.
  const long long w = picture.GetWidth(), h = picture.GetHeight();
  // Keeps the divisions below from dividing by zero.
  if (w <= 0 || h <= 0) return box;
  const long long bw = box.GetWidth(), bh = box.GetHeight();
  // Wider than the box: the box's width and the height rounded; otherwise
  // the other way round. In integers, so that a picture of the box's own
  // proportions gets exactly the box.
  if (w * bh >= h * bw) return wxSize(int(bw), int(std::max(1LL, (2 * h * bw + w) / (2 * w))));
  return wxSize(int(std::max(1LL, (2 * w * bh + h) / (2 * h))), int(bh));
}

wxSize pvRescaleCopySize(const wxSize& picture, int width, int height, bool keepProportions) {
  return keepProportions ? pvRescaleFitTarget(picture, width, height)
                         : pvRescaleTarget(picture, width, height);
}

bool pvIsInFolder(const wxString& path, const wxString& folder) {
  wxString parent = folder;
  while (parent.length() > 1 && parent.EndsWith("/")) parent.RemoveLast();
  if (parent.empty()) return false;
  if (parent == "/") return path.StartsWith("/");
  // The added separator keeps "/p/Photos 2" from counting as inside "/p/Photos".
  return path == parent || path.StartsWith(parent + "/");
}

void pvDropPicturesInDestination(wxArrayString& pictures, const wxString& destination) {
  // Backwards, so that a removal does not shift entries still to be tested.
  for (size_t i = pictures.size(); i-- > 0;)
    if (pvIsInFolder(pictures[i], destination)) pictures.RemoveAt(i);
}

wxString pvDefaultRescaleDestination(const wxString& source, const wxString& size) {
  // With its separator left on, "/p/Photos/" would give "/p/Photos/ 640 x 480", a folder inside
  // the source.
  wxString folder = source;
  while (folder.length() > 1 && folder.EndsWith("/")) folder.RemoveLast();
  if (folder.empty() || folder == "/") return "/" + size;
  return folder + " " + size;
}

// "/p/Photos/a/b.png" from "/p/Photos" to "/q" as "JPG" gives "/q/a/b.jpg". A b.bmp beside it
// gives the same path.
wxString pvRescaleOutputPath(const wxString& item, const wxString& source,
                             const wxString& destination, const wxString& format) {
  wxString folder = source;
  while (folder.length() > 1 && folder.EndsWith("/")) folder.RemoveLast();
  wxString relative;
  if (!folder.empty() && item.StartsWith(folder == "/" ? folder : folder + "/", &relative)) {
  } else {
    relative = wxFileName(item).GetFullName();
  }
  wxFileName output(destination + "/" + relative);
  if (format.empty())
    output.ClearExt();
  else
    output.SetExt(format.Lower());
  return output.GetFullPath();
}

// Only composes the name, "/q/b.jpg" with 1 giving "/q/b_1.jpg"; it does not look whether that
// name is free.
wxString pvNumberedPath(const wxString& path, int counter) {
  wxFileName numbered(path);
  numbered.SetName(numbered.GetName() + wxString::Format("_%d", counter));
  return numbered.GetFullPath();
}

bool pvIsWritableExtension(const wxString& extension) {
  if (extension.empty()) return false;
  const FREE_IMAGE_FORMAT fif = pvFormatFromFileName(("x." + extension.Lower()).utf8_str());
  return fif != FIF_UNKNOWN && FreeImage_FIFSupportsReading(fif) &&
         FreeImage_FIFSupportsWriting(fif);
}

wxArrayString pvWritableExtensions() {
  wxArrayString readable;
  GetSupportedExtensions(readable, true);
  wxArrayString writable;
  for (const wxString& extension : readable)
    if (pvIsWritableExtension(extension)) writable.push_back(extension);
  return writable;
}

wxString pvNormaliseFolder(const wxString& folder) {
  // DirName takes the whole text as a folder; otherwise the last part would count as a file name
  // and GetPath would drop it.
  wxFileName name = wxFileName::DirName(folder);
  name.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE |
                 wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
  wxString path = name.GetPath();
  while (path.length() > 1 && path.EndsWith("/")) path.RemoveLast();
  return path;
}
