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

#include <cstddef>

#include <functional>
#include <vector>

#include "engine/pvFreeImage.h"

/// Main thread, once at start-up before any other thread uses the engine:
/// initialises FreeImage, installs OnImageLibraryMessage and quiets the
/// libraries that would print to stderr. Always true.
bool InitImageLibrary();
/// Main thread, at exit after every thread using the engine has ended.
bool ShutdownImageLibrary();

/// "[main]" on the toolkit's main thread, "[worker]" elsewhere.
wxString ThreadTag();

/// FreeImage format of a file by content (when bySignature) then by name; FIF_UNKNOWN (-1) when
/// none.
int GetImageFormat(const wxString& path, bool bySignature);

/// A new bitmap of the picture at `location`, reduced towards width x height
/// (0 x 0: full size) with the given fast factor (0: full quality); null on failure.
/// JPEG pictures come back reduced towards the box as they are decoded;
/// pictures of other formats larger than 24 megapixels that exceed the box
/// both ways come back fitted into it. A reduced rendition carries
/// the original-size marker (GetOriginalJpegSize). A picture whose pixels
/// would not fit the decoder's memory limit (pvGetDecodeMemoryLimit), as
/// far as its header tells, is refused before decoding with a message
/// naming it. Archive members are read into
/// memory first and refused beyond pvGetArchiveMemberLimit() bytes
/// (engine/pvArchiveMember.h). The decode runs in a decoder process; the
/// library's messages come back with the result and are routed as if raised
/// here; every message routed while the load runs names the picture (a
/// text that does not hold the location is headed by "LOCATION: "). Windows
/// bitmaps with the later info headers, which the library refuses, are
/// decoded by the engine itself (engine/pvBmpDecoder.h). When the decoder
/// crashes, runs past its time limit or out of
/// memory the result is null and the location goes to the decode-failure
/// notice (engine/pvDecodeFailureNotice.h).
FIBITMAP* LoadFiBitmap(const wxString& location, bool inArchive, int width, int height, int fast);

/// The memory a decode may use, in bytes (0: no limit). The decoder program
/// sets the limit it runs under; elsewhere it is the decoder pool's.
size_t pvGetDecodeMemoryLimit();
void pvSetDecodeMemoryLimit(size_t bytes);

/// LoadFiBitmap's decode itself, in the calling process. LoadFiBitmap runs
/// it inside a decoder process (engine/pvDecoderPool.h) so that a picture
/// that crashes or hangs the image library cannot take the program along;
/// call it directly only where that is the point (the decoder program,
/// tests and benchmarks that compare the two). Its messages are routed as
/// LoadFiBitmap's are. Any thread.
FIBITMAP* pvLoadFiBitmapInProcess(const wxString& location, bool inArchive, int width, int height,
                                  int fast);

/// A toolkit image of at most width x height for a thumbnail; not IsOk() on failure.
wxImage LoadThumbnailImage(const wxString& location, bool inArchive, int width, int height);

/// Fills `image` (alpha channel included) from a top-row-first bitmap, which
/// stays the caller's. High-dynamic-range and other non-standard pixel types
/// are tone-mapped or scaled to 8 bits first. With `opaqueAsRgb` a 24-bit
/// bitmap, which has no alpha of its own, gives an image without an alpha
/// channel. False for a null bitmap or one that cannot be converted; `image`
/// is then left invalid.
bool FiBitmapToImage(FIBITMAP* bitmap, wxImage& image, bool opaqueAsRgb = false);

/// The size of the full picture when `bitmap` is a reduced rendition; (0, 0) otherwise.
/// Upright: when the marker was recorded before the picture was turned by its
/// Exif orientation, the recorded sides are swapped to match the bitmap.
wxSize GetOriginalJpegSize(FIBITMAP* bitmap);
/// Writes the original-size marker; false only when no tag could be made.
bool SetOriginalJpegSize(FIBITMAP* bitmap, int width, int height);

/// Degrees; 100.0 (latitude) or 200.0 (longitude) when the bitmap has none.
double GetGpsLatitude(FIBITMAP* bitmap);
double GetGpsLongitude(FIBITMAP* bitmap);

/// The translated name of a FreeImage metadata model; empty for unknown numbers.
wxString GetMetadataModelName(int model);

/// Adds every extension of every format the library can read, once each.
void GetSupportedExtensions(wxArrayString& extensions, bool upperCase);
/// "|*.bmp;*.ico;*.jpg;..." for file-dialog filters.
wxString GetSupportedWildcard();
/// True when the text after the name's last "." (the whole name without
/// one) is an extension the library reads, in any case.
bool IsSupportedFile(const wxString& name);
/// Every picture file below `folder`, recursively and hidden ones included,
/// as absolute paths. Symbolic links are followed but no folder is entered
/// twice, so link cycles end. Extensions are compared in upper case against
/// `upperCaseExtensions`, or against the supported list when it is null.
void ListImageFiles(const wxString& folder, wxArrayString& files,
                    const wxArrayString* upperCaseExtensions = nullptr);

/// Scale-filter setting (a FreeImage filter, 0..5) <-> menu command
/// (6078..6083); unknown ids give 2 (bilinear), unknown filters 6080.
int ScaleFilterFromCommand(int id);
int CommandFromScaleFilter(int filter);

/// FreeImage's output-message handler; any thread may enter it. Messages
/// that arrive on a thread other than the main thread are dropped (traced
/// only). On the main thread the text, converted from the library's narrow
/// string, goes to the installed message handler with statusOnly true when
/// the text before its first ":" is "Warning" or "Exif".
void OnImageLibraryMessage(FREE_IMAGE_FORMAT fif, const char* message);

/// Where library and engine messages end up. The GUI installs one at
/// start-up that shows a statusOnly text in the status bar and any other text
/// in a message box (caption "Message"), then requests an interrupt so that a
/// running slide show or thumbnail run stops. It is only ever called on the
/// main thread and may run a modal loop; the engine holds no lock while it runs.
using pvImageMessageHandler = std::function<void(const wxString& text, bool statusOnly)>;

/// Main thread only. An empty handler restores the built-in sink.
void pvSetImageMessageHandler(pvImageMessageHandler handler);

struct pvImageMessage {
  wxString text;
  bool statusOnly = false;
};

/// The messages that reached the built-in sink (no handler installed) since
/// the last call, oldest first; the sink keeps the last 100. Any thread.
std::vector<pvImageMessage> pvTakeImageMessages();

/// Routes a message of the engine's own exactly as a library message.
void pvReportImageMessage(const wxString& text);

/// While one lives, the messages routed on its thread are kept in it instead
/// of being routed (dropped, on a thread other than the main one), each
/// already naming its picture: for a thread that decodes a picture the GUI
/// thread waits for, whose messages the user must still see.
class pvImageMessageCollector {
 public:
  pvImageMessageCollector();
  ~pvImageMessageCollector();
  pvImageMessageCollector(const pvImageMessageCollector&) = delete;
  pvImageMessageCollector& operator=(const pvImageMessageCollector&) = delete;
  std::vector<pvImageMessage> Take() { return std::move(collected); }
  void Add(const pvImageMessage& message) { collected.push_back(message); }

 private:
  std::vector<pvImageMessage> collected;
  pvImageMessageCollector* previous;
};

/// Routes collected messages as they were raised: into the thread's
/// collector when one lives, else on the main thread to the handler or the
/// sink, elsewhere dropped.
void pvRouteImageMessages(const std::vector<pvImageMessage>& messages);

#endif
