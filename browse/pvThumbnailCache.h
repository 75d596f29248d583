#ifndef PV_BROWSE_PVTHUMBNAILCACHE_H
#define PV_BROWSE_PVTHUMBNAILCACHE_H

// The desktop's shared thumbnail cache: $XDG_CACHE_HOME/thumbnails/normal
// (128 pixels) and large (256), one PNG per picture named after the MD5 of
// the picture's file URI, carrying the URI and the picture's modification
// time in the text chunks "Thumb::URI" and "Thumb::MTime". File managers and
// other viewers read and write the same files, so a folder one of them has
// seen fills from here. A thumbnail whose URI or time does not match the
// picture is never used. Archive members have no file URI and are not cached.
//
// Needs no display. Any thread; instances hold no mutable state.

#include <wx/string.h>

#include "engine/pvFreeImage.h"

class pvThumbnailCache {
 public:
  /// The two sizes the cache keeps (longest side in pixels).
  enum { kNormal = 128, kLarge = 256 };

  /// `root` is the folder holding "normal" and "large"; empty: the desktop's
  /// ($XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails).
  explicit pvThumbnailCache(const wxString& root = wxString());

  const wxString& Root() const { return root; }

  /// The file URI of an absolute path ("file:///a%20b/c.jpg"); empty when
  /// the path is not absolute.
  static wxString FileUri(const wxString& path);
  /// Where the thumbnail of `path` for `size` (kNormal or kLarge) lives.
  wxString ThumbnailPath(const wxString& path, int size) const;

  /// A new bitmap (top row first, owned by the caller) of the cached
  /// thumbnail of the picture at `path` for `size`; null when there is none,
  /// or it names another file, or its time differs from the picture's, or it
  /// cannot be read.
  FIBITMAP* Read(const wxString& path, int size) const;

  /// Stores `thumbnail` (top row first, stays the caller's, reduced here to
  /// fit `size` when larger) as the thumbnail of `path`: written to a
  /// temporary file in the same folder and renamed over the old one, so a
  /// reader never sees half a file. False when the picture cannot be
  /// examined or the file cannot be written.
  bool Write(const wxString& path, int size, FIBITMAP* thumbnail) const;

 private:
  wxString root;
};

#endif
