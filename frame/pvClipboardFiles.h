#ifndef PV_FRAME_PVCLIPBOARDFILES_H
#define PV_FRAME_PVCLIPBOARDFILES_H

// The clipboard formats in which desktop file managers exchange cut and
// copied files, so that files copied in one paste in the other:
//   "x-special/gnome-copied-files": "copy" or "cut", then one file URI a
//     line ("copy\nfile:///home/a/b.jpg");
//   "text/uri-list": one URI a line, lines ending in CR LF, "#" lines are
//     comments (RFC 2483); it carries no cut mark, so it means a copy;
//   "application/x-kde-cutselection": "1" beside a uri-list marks a cut.
// File names are bytes: URIs escape them byte for byte, so any name makes
// the trip. No display needed; any thread.

#include <wx/arrstr.h>

#include <string>

/// Files on the clipboard and whether they were cut (a paste moves them).
struct pvClipboardFiles {
  wxArrayString paths;
  bool cut = false;
};

std::string pvEncodeGnomeCopiedFiles(const pvClipboardFiles& files);
std::string pvEncodeUriList(const wxArrayString& paths);
/// The paths one a line, for pasting as text.
std::string pvEncodePlainPaths(const wxArrayString& paths);

/// False (and `files` untouched) when `data` holds no local file: an empty
/// text, an unknown first line, only URIs of other schemes.
bool pvDecodeGnomeCopiedFiles(const std::string& data, pvClipboardFiles* files);
/// The local files of a uri-list, as a copy; false when there are none.
bool pvDecodeUriList(const std::string& data, pvClipboardFiles* files);

/// The local path a "file:" URI names; empty for anything else.
wxString pvPathFromFileUri(const std::string& uri);
/// The "file:" URI of an absolute path.
std::string pvFileUriFromPath(const wxString& path);

#endif
