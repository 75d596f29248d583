#include "app/pvConfig.h"

#include <wx/convauto.h>
#include <wx/mstream.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

int SaturateToInt(long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// One "%d" conversion as scanf does it: blanks, an optional sign, digits.
// Unlike scanf, a number too large for an int saturates instead of being
// undefined behaviour.
bool ScanInt(const wxString& text, size_t* pos, int* value) {
  size_t i = *pos;
  while (i < text.length() && wxIsspace(text[i])) ++i;
  size_t start = i;
  if (i < text.length() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = i;
  while (i < text.length() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits) return false;
  const std::string number = text.Mid(start, i - start).ToStdString();
  long parsed = std::strtol(number.c_str(), nullptr, 10);
  *value = SaturateToInt(parsed);
  *pos = i;
  return true;
}

// Values must survive the file: the toolkit writes each line through a
// C string, so a NUL would cut the line (and swallow its line end), and a
// code point UTF-8 cannot carry would make the whole line vanish.
wxString Writable(const wxString& value) {
  wxString clean;
  clean.reserve(value.length());
  for (wxUniChar c : value) {
    const wxUint32 code = c.GetValue();
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) continue;
    clean += c;
  }
  return clean;
}

std::string ReadAll(wxInputStream& in) {
  std::string bytes;
  char buffer[16384];
  for (;;) {
    in.Read(buffer, sizeof buffer);
    if (in.LastRead() == 0) break;
    bytes.append(buffer, in.LastRead());
  }
  return bytes;
}

// The bytes with a byte-order mark that is repeated at their start (an
// editor that added its mark to a file that had one) reduced to one.
// wxConvAuto takes one mark off; the others would become part of the first
// key, which would then no longer be found.
std::string WithOneMark(std::string bytes) {
  static const char* const kMarks[] = {"\x00\x00\xFE\xFF", "\xFF\xFE\x00\x00", "\xEF\xBB\xBF",
                                       "\xFE\xFF", "\xFF\xFE"};
  static const size_t kLengths[] = {4, 4, 3, 2, 2};
  for (size_t i = 0; i < 5; ++i) {
    const std::string mark(kMarks[i], kLengths[i]);
    if (bytes.compare(0, mark.size(), mark) != 0) continue;
    size_t end = mark.size();
    while (bytes.compare(end, mark.size(), mark) == 0) end += mark.size();
    bytes.erase(mark.size(), end - mark.size());
    break;
  }
  return bytes;
}

// A stream over a text it owns, for as long as a constructor call needs it.
struct TextStream {
  explicit TextStream(std::string bytes)
      : text(std::move(bytes)), stream(text.data(), text.size()) {}
  wxInputStream& Get() { return stream; }
  std::string text;
  wxMemoryInputStream stream;
};

}  // namespace

pvConfig::pvConfig(wxInputStream& in)
    : wxFileConfig(TextStream(WithOneMark(ReadAll(in))).Get(), wxConvAuto()) {
  SetExpandEnvVars(false);
}

// No file names and no style flags: the object must never read a default file
// of the toolkit's choosing (such as ~/.pictova) or write one when it goes.
pvConfig::pvConfig() : wxFileConfig(wxString(), wxString(), wxString(), wxString(), 0) {
  SetExpandEnvVars(false);
}

bool pvConfig::WritePoint(const wxString& key, const wxPoint& point) {
  return Write(key, wxString::Format("%d,%d", point.x, point.y));
}

bool pvConfig::ReadPoint(const wxString& key, wxPoint* point, const wxPoint& def) const {
  wxString text;
  Read(key, &text, wxString::Format("%d,%d", def.x, def.y));
  size_t pos = 0;
  int x = 0, y = 0;
  if (ScanInt(text, &pos, &x) && pos < text.length() && text[pos] == ',' &&
      (++pos, ScanInt(text, &pos, &y))) {
    *point = wxPoint(x, y);
    return true;
  }
  *point = def;
  return false;
}

bool pvConfig::WriteColour(const wxString& key, const wxColour& colour) {
  return Write(key, wxString::Format("#%02X%02X%02X", colour.Red(), colour.Green(), colour.Blue()));
}

bool pvConfig::ReadColour(const wxString& key, wxColour* colour, const wxColour& def) const {
  wxString text;
  if (HasEntry(key) && Read(key, &text)) {
    wxColour parsed;
    if (!parsed.Set(text) && !wxTheColourDatabase) {
      // Without a GUI the toolkit has no colour database yet, and names would
      // be rejected only here; a private one knows the same names.
      wxColourDatabase names;
      parsed = names.Find(text);
    }
    if (parsed.IsOk()) {
      *colour = wxColour(parsed.Red(), parsed.Green(), parsed.Blue());
      return true;
    }
  }
  *colour = def;
  return false;
}

bool pvConfig::ReadInt(const wxString& key, int* value, int def) const {
  long read = 0;
  if (!Read(key, &read)) {
    *value = def;
    return false;
  }
  *value = SaturateToInt(read);
  return true;
}

bool pvConfig::SaveToText(std::string* text) {
  wxMemoryOutputStream out;
  if (!Save(out, wxConvAuto())) return false;
  const size_t size = out.GetLength();
  text->assign(size, '\0');
  if (size > 0) out.CopyTo(&(*text)[0], size);
  // A first line that begins with U+FEFF (a second byte-order mark in the
  // file that was read) would be taken for the file's own mark and dropped
  // when the text is read back, so the first line would change each time the
  // file is rewritten. Written without it, the text reads back as written.
  static const char kMark[] = "\xEF\xBB\xBF";
  while (text->compare(0, 3, kMark) == 0) text->erase(0, 3);
  return true;
}

bool pvConfig::DoReadString(const wxString& key, wxString* value) const {
  if (!wxFileConfig::DoReadString(key, value)) return false;
  *value = Writable(*value);
  return true;
}

bool pvConfig::DoWriteString(const wxString& key, const wxString& value) {
  return wxFileConfig::DoWriteString(key, Writable(value));
}
