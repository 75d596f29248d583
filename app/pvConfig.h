#ifndef PV_APP_PVCONFIG_H
#define PV_APP_PVCONFIG_H

#include <wx/colour.h>
#include <wx/fileconf.h>
#include <wx/gdicmn.h>
#include <wx/stream.h>
#include <wx/string.h>

#include <string>

/// The settings file's format: the toolkit's file configuration with typed
/// helpers for points and colours. It never reads or writes a file by itself:
/// text comes in through a stream and goes out through SaveToText, so the
/// caller decides how the file on disk is replaced.
///
/// Environment variables are never expanded in values: a folder named
/// "$HOME" must come back as written.
///
/// Not thread-safe; one thread uses an object at a time.
class pvConfig : public wxFileConfig {
 public:
  /// Parses the whole stream, text decoded with wxConvAuto (UTF-8 with or
  /// without a byte order mark, Latin-1 when the whole text is not UTF-8;
  /// a NUL byte ends the text). Lines the parser cannot make sense of are
  /// skipped; the toolkit logs them, so wrap the call in wxLogNull to stay
  /// quiet.
  explicit pvConfig(wxInputStream& in);
  /// An empty configuration, to be filled with Write calls.
  pvConfig();

  /// Writes "x,y".
  bool WritePoint(const wxString& key, const wxPoint& point);
  /// Parses "%d,%d" (the first number may be preceded by blanks, the comma
  /// must follow it directly, trailing text is ignored). When the entry is
  /// missing or does not hold two numbers, *point gets def and the result is
  /// false. Numbers beyond the int range saturate.
  bool ReadPoint(const wxString& key, wxPoint* point, const wxPoint& def) const;

  /// Writes "#RRGGBB" with upper-case digits.
  bool WriteColour(const wxString& key, const wxColour& colour);
  /// Accepts whatever the toolkit's colour parser accepts ("#RRGGBB",
  /// "#RGB", "rgb(r, g, b)", a colour name). The result is always opaque.
  /// When the entry is missing or rejected, *colour gets def and the result
  /// is false.
  bool ReadColour(const wxString& key, wxColour* colour, const wxColour& def) const;

  /// Reads a decimal long; values beyond the int range saturate. On failure
  /// *value gets def and the result is false.
  bool ReadInt(const wxString& key, int* value, int def) const;

  /// The whole configuration as the file's bytes (UTF-8, one entry a line).
  /// False only when the text could not be encoded.
  bool SaveToText(std::string* text);

 protected:
  // Strip what a line of the file cannot carry (NUL, lone surrogates), so
  // that every value read can be written back and read again unchanged.
  bool DoReadString(const wxString& key, wxString* value) const override;
  bool DoWriteString(const wxString& key, const wxString& value) override;
};

#endif
