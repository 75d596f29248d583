/*
 * Keeps small PNG copies of pictures on disk, filed under the cache root by size and by a hash of
 * the picture's file URI. Reading and writing derive the same path from the picture's location,
 * and each PNG carries the URI and modification time it was made for. A stored thumbnail is used
 * only while both still match, so a changed picture simply misses. Nothing is held in memory but
 * the root folder, and failures are reported as null, false or an empty string.
 */
#include "browse/pvThumbnailCache.h"

#include "engine/pvPathBytes.h"
#include "engine/pvResample.h"
#include "engine/pvTempFile.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

const char kUriKey[] = "Thumb::URI";
const char kMTimeKey[] = "Thumb::MTime";

// Follows symbolic links, and fails for folders and other non-regular files, which therefore never
// get a thumbnail.
bool ModificationTime(const wxString& path, long long* seconds) {
  struct stat info;
  if (stat(pvPathBytes(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *seconds = static_cast<long long>(info.st_mtime);
  return true;
}

// The tag stays owned by the bitmap, so its text is copied out before the caller unloads it. A
// missing tag gives an empty string, which cannot equal a real URI or time.
std::string TextOf(FIBITMAP* dib, const char* key) {
  FITAG* tag = nullptr;
  if (!FreeImage_GetMetadata(FIMD_COMMENTS, dib, key, &tag) || !tag) return std::string();
  const char* value = static_cast<const char*>(FreeImage_GetTagValue(tag));
  const DWORD length = FreeImage_GetTagLength(tag);
  if (!value || length == 0) return std::string();
  std::string text(value, length);
  // Strings are stored with their terminating zero.
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

const char* FolderOf(int size) { return size == pvThumbnailCache::kLarge ? "large" : "normal"; }

// An existing folder counts as success. New ones are made for the owner only.
bool MakeFolder(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) return false;
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

pvThumbnailCache::pvThumbnailCache(const wxString& folder) : root(folder) {
  if (!root.empty()) return;
  // Read the variables each time: GLib's own answer is fixed at its first call.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative value is ignored and the home folder is used instead.
  if (cache && *cache == '/') {
    root = wxString::FromUTF8(cache) + "/thumbnails";
    return;
  }
  const char* home = std::getenv("HOME");
  root = wxString::FromUTF8(home && *home ? home : g_get_home_dir()) + "/.cache/thumbnails";
}

wxString pvThumbnailCache::FileUri(const wxString& path) {
  if (!path.StartsWith("/")) return wxString();
  gchar* uri = g_filename_to_uri(pvPathBytes(path).c_str(), nullptr, nullptr);
  if (!uri) return wxString();
  const wxString result = wxString::FromUTF8(uri);
  g_free(uri);
  return result;
}

wxString pvThumbnailCache::ThumbnailPath(const wxString& path, int size) const {
  const wxString uri = FileUri(path);
  if (uri.empty()) return wxString();
  gchar* md5 = g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.utf8_str(), -1);
  const wxString name = wxString::FromUTF8(md5) + ".png";
  g_free(md5);
  return root + "/" + FolderOf(size) + "/" + name;
}

FIBITMAP* pvThumbnailCache::Read(const wxString& path, int size) const {
  const wxString file = ThumbnailPath(path, size);
  long long mtime = 0;
  if (file.empty() || !ModificationTime(path, &mtime)) return nullptr;
  const std::string nameBytes = pvPathBytes(file);
  const char* name = nameBytes.c_str();
  if (access(name, R_OK) != 0) return nullptr;
  if (FreeImage_GetFileType(name, 0) != FIF_PNG) return nullptr;
  FIBITMAP* dib = FreeImage_Load(FIF_PNG, name, 0);
  if (!dib) return nullptr;
  // The time must be equal, not merely newer, so putting an older picture back also invalidates
  // the thumbnail.
  const bool matches = TextOf(dib, kUriKey) == std::string(FileUri(path).utf8_str()) &&
                       TextOf(dib, kMTimeKey) == std::to_string(mtime);
  const unsigned width = FreeImage_GetWidth(dib);
  const unsigned height = FreeImage_GetHeight(dib);
  if (!matches || !FreeImage_HasPixels(dib) || width == 0 || height == 0 || int(width) > size ||
      int(height) > size) {
    FreeImage_Unload(dib);
    return nullptr;
  }
  // FreeImage loads the bottom row first; callers get the top row first, and Write turns it back
  // before saving.
  FreeImage_FlipVertical(dib);
  return dib;
}

bool pvThumbnailCache::Write(const wxString& path, int size, FIBITMAP* thumbnail) const {
  const wxString file = ThumbnailPath(path, size);
  long long mtime = 0;
  if (!thumbnail || file.empty() || !ModificationTime(path, &mtime)) return false;
  if (!MakeFolder(pvPathBytes(file.BeforeLast('/')))) return false;

  FIBITMAP* copy = nullptr;
  const int width = int(FreeImage_GetWidth(thumbnail));
  const int height = int(FreeImage_GetHeight(thumbnail));
  // With size 128, a 300x200 thumbnail is shrunk, while a 100x75 one is cloned, never enlarged.
  // Either way the changes below leave the caller's bitmap alone.
  if (width > size || height > size)
    copy = pvMakeThumbnail(thumbnail, size);
  else
    copy = FreeImage_Clone(thumbnail);
  if (!copy) return false;
  // Only the text chunks of the cache's own go into the file.
  FreeImage_SetMetadata(FIMD_COMMENTS, copy, nullptr, nullptr);
  FreeImage_SetMetadata(FIMD_EXIF_MAIN, copy, nullptr, nullptr);
  FreeImage_SetMetadata(FIMD_XMP, copy, nullptr, nullptr);
  FreeImage_FlipVertical(copy);
  const std::string uri(FileUri(path).utf8_str());
  const std::string stamp = std::to_string(mtime);
  bool ok = FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, copy, kUriKey, uri.c_str()) &&
            FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, copy, kMTimeKey, stamp.c_str());

  // Encoded in memory and written through the descriptor mkstemp opened:
  // reopening the file to save it would truncate it, and ext4 then pushes
  // the new file to the disk on close, once per thumbnail.
  FIMEMORY* png = ok ? FreeImage_OpenMemory() : nullptr;
  // Will point into the memory stream's own buffer, so the stream must stay open until the bytes
  // are written.
  BYTE* bytes = nullptr;
  DWORD length = 0;
  ok = png && FreeImage_SaveToMemory(FIF_PNG, copy, png, PNG_Z_BEST_SPEED) &&
       FreeImage_AcquireMemory(png, &bytes, &length) && length > 0;
  // The temporary file sits in the target's folder, so the rename stays on one file system and
  // replaces an older thumbnail in one step; readers never see a half-written one.
  std::string temp = pvPathBytes(file) + ".XXXXXX";
  const int fd = ok ? mkstemp(&temp[0]) : -1;
  // Also reached when tagging or encoding failed, as no file is then created.
  if (fd < 0) {
    if (png) FreeImage_CloseMemory(png);
    FreeImage_Unload(copy);
    return false;
  }
  ok = pvWriteAll(fd, bytes, length);
  // mkstemp made the file readable by its owner only, as the cache wants.
  ok = close(fd) == 0 && ok && rename(temp.c_str(), pvPathBytes(file).c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  FreeImage_CloseMemory(png);
  FreeImage_Unload(copy);
  return ok;
}
