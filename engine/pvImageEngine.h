#ifndef PV_ENGINE_PVIMAGEENGINE_H
#define PV_ENGINE_PVIMAGEENGINE_H

// The image engine: free functions over FreeImage that turn a location (a
// file path, or an archive member location when inArchive is true) into a
// bitmap, convert bitmaps into toolkit images and read a few metadata items.
// Every bitmap leaves the engine top row first; whoever receives one owns it
// and releases it with FreeImage_Unload. All functions may be called from any
// thread at the same time once InitImageLibrary has run.

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "engine/pvFreeImage.h"

bool InitImageLibrary();
bool ShutdownImageLibrary();

/// "[main]" on the toolkit's main thread, "[worker]" elsewhere.
wxString ThreadTag();

/// FreeImage format of a file by content (when bySignature) then by name; FIF_UNKNOWN (-1) when none.
int GetImageFormat(const wxString& path, bool bySignature);

/// A new bitmap of the picture at `location`, reduced towards width x height
/// (0 x 0: full size) with the given fast factor (0: full quality); null on failure.
FIBITMAP* LoadFiBitmap(const wxString& location, bool inArchive, int width, int height, int fast);

/// A toolkit image of at most width x height for a thumbnail; not IsOk() on failure.
wxImage LoadThumbnailImage(const wxString& location, bool inArchive, int width, int height);

bool FiBitmapToImage(FIBITMAP* bitmap, wxImage& image);

/// The size of the full picture when `bitmap` is a reduced rendition; (0, 0) otherwise.
wxSize GetOriginalJpegSize(FIBITMAP* bitmap);
bool SetOriginalJpegSize(FIBITMAP* bitmap, int width, int height);

/// Degrees; 100.0 (latitude) or 200.0 (longitude) when the bitmap has none.
double GetGpsLatitude(FIBITMAP* bitmap);
double GetGpsLongitude(FIBITMAP* bitmap);

wxString GetMetadataModelName(int model);

void GetSupportedExtensions(wxArrayString& extensions, bool upperCase);
wxString GetSupportedWildcard();
bool IsSupportedFile(const wxString& name);
bool IsArchiveFile(const wxString& name);
void ListImageFiles(const wxString& folder, wxArrayString& files,
                    const wxArrayString* upperCaseExtensions = nullptr);

int ScaleFilterFromCommand(int id);
int CommandFromScaleFilter(int filter);

/// FreeImage's output-message handler.
void OnImageLibraryMessage(FREE_IMAGE_FORMAT fif, const char* message);

#endif
