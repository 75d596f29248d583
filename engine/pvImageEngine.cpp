#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>
#include <wx/thread.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "engine/pvArchiveMember.h"
#include "engine/pvBmpDecoder.h"
#include "engine/pvDecodeFailureNotice.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvFileStamp.h"
#include "engine/pvJpegDecoder.h"
#include "engine/pvLibraryChatter.h"
#include "engine/pvResample.h"
#include "engine/pvTrace.h"
#include "engine/pvTranslation.h"

namespace {

// ---------------------------------------------------------------------------
// Messages

constexpr size_t kSinkCapacity = 100;

struct MessageState {
  std::mutex lock;
  pvImageMessageHandler handler;
  std::deque<pvImageMessage> sink;
};

MessageState& Messages() {
  static MessageState state;
  return state;
}

// While a decode attempt may be followed by a better one, its messages are
// held back on the decoding thread (the library calls its handler there) and
// only the attempt whose result counts gets its messages routed.
thread_local std::vector<wxString>* tHeldMessages = nullptr;

class HoldMessages {
 public:
  HoldMessages() : previous(tHeldMessages) { tHeldMessages = &held; }
  ~HoldMessages() { tHeldMessages = previous; }
  HoldMessages(const HoldMessages&) = delete;
  HoldMessages& operator=(const HoldMessages&) = delete;
  std::vector<wxString> Take() { return std::move(held); }

 private:
  std::vector<wxString> held;
  std::vector<wxString>* previous;
};

// The picture a load on this thread is about. The library's own texts
// ("Invalid file format") do not say which file they mean, so a message
// routed while a load runs is headed by the picture's location. The decoder
// program leaves its texts bare: the program that asked names the picture
// when it routes them.
thread_local const wxString* tLoadLocation = nullptr;

class LoadLocation {
 public:
  explicit LoadLocation(const wxString& location) : previous(tLoadLocation) {
    if (!pvIsDecoderProcess()) tLoadLocation = &location;
  }
  ~LoadLocation() { tLoadLocation = previous; }
  LoadLocation(const LoadLocation&) = delete;
  LoadLocation& operator=(const LoadLocation&) = delete;

 private:
  const wxString* previous;
};

wxString Located(const wxString& text) {
  if (!tLoadLocation || tLoadLocation->empty() || text.Contains(*tLoadLocation)) return text;
  return *tLoadLocation + ": " + text;
}

thread_local pvImageMessageCollector* tCollector = nullptr;

void Deliver(const wxString& text, bool statusOnly);

void RouteMessage(const wxString& bare) {
  if (tHeldMessages) {
    tHeldMessages->push_back(bare);
    return;
  }
  // Classified by the library's own text, before the location heads it.
  const wxString head = bare.BeforeFirst(':');
  const bool statusOnly = head == "Warning" || head == "Exif";
  const wxString text = Located(bare);
  if (tCollector) {
    tCollector->Add(pvImageMessage{text, statusOnly});
    return;
  }
  Deliver(text, statusOnly);
}

void Deliver(const wxString& text, bool statusOnly) {
  if (!wxThread::IsMain()) {
    if (pvIsTraceEnabled()) pvTrace(ThreadTag() + " library message dropped: " + text);
    return;
  }
  MessageState& state = Messages();
  pvImageMessageHandler handler;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    handler = state.handler;
    if (!handler) {
      state.sink.push_back(pvImageMessage{text, statusOnly});
      while (state.sink.size() > kSinkCapacity) state.sink.pop_front();
      return;
    }
  }
  handler(text, statusOnly);
}

void RouteMessages(const std::vector<wxString>& texts) {
  for (const wxString& text : texts) RouteMessage(text);
}

wxString MessageText(const char* message) {
  if (!message || !*message) return wxString();
  // File names inside messages are UTF-8 (the engine passes UTF-8 paths);
  // other texts are plain ASCII. Fall back to the locale's conversion and,
  // as a last resort, to Latin-1, which never loses a message.
  wxString text = wxString::FromUTF8(message);
  if (text.empty()) text = wxString(message, *wxConvCurrent);
  if (text.empty()) text = wxString(message, wxConvISO8859_1);
  return text;
}

// ---------------------------------------------------------------------------
// Files and decoding

bool IsRegularFile(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// A path that exists but is no regular file (a folder named like a picture,
// a pipe, a device) is never handed to the library: reading a pipe would
// block and a folder only yields a confusing message.
bool ExistsButIsNoFile(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

// The bytes of a picture: a plain file read by the library itself, or an
// archive member already in memory.
struct Source {
  wxString path;
  std::vector<unsigned char> bytes;
  bool inMemory = false;
};

FIBITMAP* DecodeOnce(FREE_IMAGE_FORMAT fif, const Source& source, int flags) {
  if (!source.inMemory) return FreeImage_Load(fif, pvPathBytes(source.path).c_str(), flags);
  wxMemoryInputStream memory(source.bytes.data(), source.bytes.size());
  wxInputStream* stream = &memory;
  FreeImageIO io = pvStreamIO();
  return FreeImage_LoadFromHandle(fif, &io, stream, flags);
}

FIBITMAP* Decode(FREE_IMAGE_FORMAT fif, const Source& source, int flags) {
  if (fif != FIF_RAW || (flags & RAW_PREVIEW) == 0) return DecodeOnce(fif, source, flags);
  // LibRaw yields no preview for some cameras (and then fails to develop the
  // full picture as well); a half-size development in 8 bits per channel is
  // the next quickest picture and often succeeds.
  std::vector<wxString> previewMessages;
  FIBITMAP* dib = nullptr;
  {
    HoldMessages hold;
    dib = DecodeOnce(fif, source, flags);
    previewMessages = hold.Take();
  }
  if (dib) {
    RouteMessages(previewMessages);
    return dib;
  }
  std::vector<wxString> halfMessages;
  {
    HoldMessages hold;
    dib = DecodeOnce(fif, source, RAW_HALFSIZE | RAW_DISPLAY);
    halfMessages = hold.Take();
  }
  RouteMessages(dib || !halfMessages.empty() ? halfMessages : previewMessages);
  return dib;
}

bool ReadWholeFile(const wxString& path, std::vector<unsigned char>& bytes) {
  FILE* file = std::fopen(pvPathBytes(path).c_str(), "rb");
  if (!file) return false;
  struct stat st {};
  bool ok = ::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    bytes.resize(size_t(st.st_size));
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  return ok;
}

// A regular file mapped with its pages present: the page cache's own pages,
// set up in one call, where reading would fault in a fresh buffer page by
// page and copy. Only for decoder processes: a file cut short while mapped
// ends the process, which is what they are there for.
class MappedFile {
 public:
  explicit MappedFile(const wxString& path) {
    const int fd = ::open(pvPathBytes(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* mapped =
          ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (mapped != MAP_FAILED) {
        data = static_cast<const unsigned char*>(mapped);
        size = size_t(st.st_size);
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (data) ::munmap(const_cast<unsigned char*>(data), size);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// The fast way for JPEG pictures (see pvJpegDecoder.h); null when the
// picture needs FreeImage's own reader, whose messages then count instead.
FIBITMAP* DecodeJpegDirectly(const Source& source, int sizeHint) {
  // Kept from one picture to the next on the thread: every page of a fresh
  // buffer costs a fault on first touch, a millisecond for a 12 MP photo,
  // which is a twentieth of its thumbnail. Large ones are let go.
  constexpr size_t kKeptBytes = size_t(16) << 20;
  thread_local std::vector<unsigned char> fileBytes;
  struct Trim {
    ~Trim() {
      if (fileBytes.capacity() > kKeptBytes) std::vector<unsigned char>().swap(fileBytes);
    }
  } trim;
  const unsigned char* data = source.bytes.data();
  size_t size = source.bytes.size();
  // A decoder's first picture is often the one a user waits for at start,
  // and every page of the kept buffer would still come fresh: the file is
  // mapped instead. The buffer grows with the next picture.
  thread_local bool firstPicture = true;
  std::unique_ptr<MappedFile> mapped;
  if (firstPicture && !source.inMemory && pvIsDecoderProcess()) {
    firstPicture = false;
    mapped = std::make_unique<MappedFile>(source.path);
    if (!mapped->data) mapped.reset();
  }
  if (mapped) {
    data = mapped->data;
    size = mapped->size;
  } else if (!source.inMemory) {
    if (!ReadWholeFile(source.path, fileBytes)) return nullptr;
    data = fileBytes.data();
    size = fileBytes.size();
  }
  std::vector<wxString> decoderMessages;
  std::vector<wxString> descriptionMessages;
  FIBITMAP* dib = nullptr;
  {
    HoldMessages hold;
    dib = pvDecodeJpeg(data, size, sizeHint, decoderMessages);
    descriptionMessages = hold.Take();
  }
  if (!dib) return nullptr;
  // What the library said while it read the picture's description is about
  // the parts embedded in it: an Exif thumbnail that is no JPEG ("Not a JPEG
  // file") is decoded there and fails, while the picture itself is fine. The
  // picture's own markers and data are read again by the pixel decode, which
  // reports their damage itself; so only the description's texts are left
  // out, to the trace.
  if (pvIsTraceEnabled()) {
    for (const wxString& text : descriptionMessages)
      pvTrace(ThreadTag() + " description message left out: " + text);
  }
  RouteMessages(decoderMessages);
  return dib;
}

// The first `count` bytes of the picture (fewer when it is shorter).
std::vector<unsigned char> ReadHead(const Source& source, size_t count) {
  if (source.inMemory)
    return std::vector<unsigned char>(source.bytes.begin(),
                                      source.bytes.begin() + std::min(count, source.bytes.size()));
  std::vector<unsigned char> head(count);
  FILE* file = std::fopen(pvPathBytes(source.path).c_str(), "rb");
  if (!file) return {};
  head.resize(std::fread(head.data(), 1, head.size(), file));
  std::fclose(file);
  return head;
}

// Enough of a bitmap for its file and info headers and bit-field masks.
constexpr size_t kBmpHeadBytes = 14 + 124 + 16;

// A bitmap with a later info header, which the library refuses, decoded by
// our own reader (pvBmpDecoder.h); null for any other bitmap, or with its
// messages routed when ours cannot read it either.
FIBITMAP* DecodeLaterBmp(const Source& source, bool& handled) {
  handled = false;
  const std::vector<unsigned char> head = ReadHead(source, kBmpHeadBytes);
  if (!pvIsLaterBmp(head.data(), head.size())) return nullptr;
  handled = true;
  std::vector<unsigned char> fileBytes;
  if (!source.inMemory && !ReadWholeFile(source.path, fileBytes)) return nullptr;
  const std::vector<unsigned char>& bytes = source.inMemory ? source.bytes : fileBytes;
  std::vector<wxString> messages;
  FIBITMAP* dib = pvDecodeBmp(bytes.data(), bytes.size(), messages);
  RouteMessages(messages);
  return dib;
}

// Step "reduce or restore" for JPEG pictures: fits the decoded bitmap into
// the requested box with the aspect of the original picture, never beyond
// the original size when that is known, or blows a reduced decode back up to
// the original size when no box was asked for. Takes ownership of `dib`.
FIBITMAP* ReduceOrRestore(FIBITMAP* dib, int width, int height, int fast) {
  const int decodedWidth = int(FreeImage_GetWidth(dib));
  const int decodedHeight = int(FreeImage_GetHeight(dib));
  const wxSize original = GetOriginalJpegSize(dib);
  const int originalWidth = original.GetWidth();
  const int originalHeight = original.GetHeight();
  const bool marked = originalWidth != 0 || originalHeight != 0;
  const bool noBox = width == 0 && height == 0;
  if (!marked && (noBox || !(width < decodedWidth || height < decodedHeight))) return dib;

  int targetWidth = 0;
  int targetHeight = 0;
  FREE_IMAGE_FILTER filter = FILTER_BOX;
  if (noBox) {
    targetWidth = originalWidth;
    targetHeight = originalHeight;
  } else {
    // A box given on one side only leaves the other side free.
    const int boxWidth = width > 0 ? width : INT_MAX / 2;
    const int boxHeight = height > 0 ? height : INT_MAX / 2;
    if (double(boxWidth) / boxHeight < double(decodedWidth) / decodedHeight) {
      targetWidth = originalWidth != 0 && originalWidth < boxWidth ? originalWidth : boxWidth;
      const double aspect = originalWidth != 0 ? double(originalHeight) / originalWidth
                                               : double(decodedHeight) / decodedWidth;
      targetHeight = int(targetWidth * aspect + 0.5);
    } else {
      targetHeight = originalHeight != 0 && originalHeight < boxHeight ? originalHeight : boxHeight;
      const double aspect = originalHeight != 0 ? double(originalWidth) / originalHeight
                                                : double(decodedWidth) / decodedHeight;
      targetWidth = int(targetHeight * aspect + 0.5);
    }
    filter = fast == 0 ? FILTER_BILINEAR : FILTER_BOX;
  }
  // A very long and thin picture would otherwise round one side to 0, which
  // the library refuses.
  targetWidth = std::max(targetWidth, 1);
  targetHeight = std::max(targetHeight, 1);
  // The codec's reduced decode often hits the box exactly; rescaling to the
  // same size would only cost time.
  if (targetWidth == decodedWidth && targetHeight == decodedHeight) return dib;

  FIBITMAP* scaled = pvRescale(dib, targetWidth, targetHeight, filter);
  if (scaled != dib) FreeImage_Unload(dib);
  if (!scaled) return nullptr;
  if (!marked) SetOriginalJpegSize(scaled, decodedWidth, decodedHeight);
  return scaled;
}

// Without its decoder program (a broken installation) the program still
// shows pictures, decoding them itself, and says once why it is exposed.
void WarnNoDecoder() {
  static std::once_flag warned;
  std::call_once(warned, [] {
    const std::string program = pvDecoderPool::Get().GetProgram();
    std::fprintf(stderr, "pictova: cannot start the decoder program %s; decoding in process\n",
                 program.c_str());
  });
}

// Format of an archive member whose content the library does not recognise:
// judged by the name after the location's last ":", or for a gzip-compressed
// single file (the location ends with ":") by the archive's name without its
// last extension, so that picture.jpg.gz counts as picture.jpg.
int FormatByMemberName(const wxString& location) {
  wxString name = location.AfterLast(':');
  if (name.empty()) {
    name = location.BeforeFirst('#');
    const int dot = name.Find('.', true);
    const int slash = name.Find('/', true);
    if (dot != wxNOT_FOUND && dot > slash) name.Truncate(size_t(dot));
  }
  return GetImageFormat(name, false);
}

std::atomic<size_t> gDecodeMemoryLimit{0};

// Pictures of other formats than JPEG up to this many pixels come back
// whole whatever the box (see ReduceToBox).
constexpr uint64_t kKeptWholePixels = uint64_t(24) << 20;

// The size of the picture as its header tells, without its pixels; false
// when the format cannot tell it apart from decoding.
bool ReadHeaderSize(FREE_IMAGE_FORMAT fif, const Source& source, unsigned& width, unsigned& height,
                    unsigned& bpp) {
  // Camera raw files are developed at a known, bounded size; reading their
  // metadata twice would only cost time.
  if (fif == FIF_BMP) {
    const std::vector<unsigned char> head = ReadHead(source, kBmpHeadBytes);
    if (pvIsLaterBmp(head.data(), head.size()))
      return pvReadBmpHeaderSize(head.data(), head.size(), width, height, bpp);
  }
  if (fif == FIF_RAW || !FreeImage_FIFSupportsNoPixels(fif)) return false;
  std::vector<wxString> ignored;
  FIBITMAP* header = nullptr;
  {
    HoldMessages hold;
    header = DecodeOnce(fif, source, FIF_LOAD_NOPIXELS);
    ignored = hold.Take();
  }
  if (!header) return false;
  width = FreeImage_GetWidth(header);
  height = FreeImage_GetHeight(header);
  bpp = FreeImage_GetBPP(header);
  FreeImage_Unload(header);
  return width > 0 && height > 0;
}

// False, with a message naming the picture, when its pixels would not fit
// the memory limit. A JPEG picture asked for reduced is decoded reduced, at
// most by 8 in each direction.
bool FitsMemoryLimit(FREE_IMAGE_FORMAT fif, const Source& source, const wxString& location,
                     int sizeHint) {
  const size_t limit = pvGetDecodeMemoryLimit();
  unsigned width = 0;
  unsigned height = 0;
  unsigned bpp = 0;
  if (limit == 0 || !ReadHeaderSize(fif, source, width, height, bpp)) return true;
  uint64_t reducedWidth = width;
  uint64_t reducedHeight = height;
  if (fif == FIF_JPEG && sizeHint > 0) {
    for (int step = 0; step < 3 && std::max(reducedWidth, reducedHeight) / 2 >= uint64_t(sizeHint);
         ++step) {
      reducedWidth = (reducedWidth + 1) / 2;
      reducedHeight = (reducedHeight + 1) / 2;
    }
  }
  const uint64_t bytes = reducedWidth * reducedHeight * std::max(bpp, 8u) / 8;
  if (bytes <= limit) return true;
  RouteMessage(wxString::Format(
      pvTranslate(wxTRANSLATE("%s cannot be shown: its %u x %u pixels need %s of memory, more "
                              "than the %s a picture may take.")),
      location, width, height, wxFileName::GetHumanReadableSize(wxULongLong(bytes)),
      wxFileName::GetHumanReadableSize(wxULongLong(limit))));
  return false;
}

// Fits a bitmap of any format but JPEG (which ReduceOrRestore handles) that
// exceeds the box both ways and holds more than kKeptWholePixels into the
// box with its aspect kept, marking the reduced rendition with
// the original size. Takes ownership of `dib`; a bitmap that cannot be reduced comes back as it is.
FIBITMAP* ReduceToBox(FIBITMAP* dib, int width, int height, int fast) {
  const int decodedWidth = int(FreeImage_GetWidth(dib));
  const int decodedHeight = int(FreeImage_GetHeight(dib));
  if ((width == 0 && height == 0) || decodedWidth <= 0 || decodedHeight <= 0) return dib;
  const double boxWidth = width > 0 ? width : double(INT_MAX);
  const double boxHeight = height > 0 ? height : double(INT_MAX);
  // As for thumbnails, a picture that fits the box one way is left as it
  // is, and so is one of an ordinary photograph's size, which the view
  // zooms and turns as it is; a larger one would cost the program far more
  // memory than the box needs.
  if (decodedWidth <= boxWidth || decodedHeight <= boxHeight) return dib;
  if (uint64_t(decodedWidth) * uint64_t(decodedHeight) <= kKeptWholePixels) return dib;
  const double factor = std::min(boxWidth / decodedWidth, boxHeight / decodedHeight);
  const int targetWidth = std::max(int(decodedWidth * factor + 0.5), 1);
  const int targetHeight = std::max(int(decodedHeight * factor + 0.5), 1);
  // Palette indices cannot be averaged: such pictures are resampled in
  // true colour.
  FIBITMAP* source = dib;
  if (FreeImage_GetImageType(dib) == FIT_BITMAP && FreeImage_GetBPP(dib) <= 8 &&
      (FreeImage_GetColorType(dib) != FIC_MINISBLACK || FreeImage_IsTransparent(dib))) {
    source = FreeImage_IsTransparent(dib) ? FreeImage_ConvertTo32Bits(dib)
                                          : FreeImage_ConvertTo24Bits(dib);
    if (!source) return dib;
    FreeImage_CloneMetadata(source, dib);
  }
  FIBITMAP* scaled =
      pvRescale(source, targetWidth, targetHeight, fast == 0 ? FILTER_BILINEAR : FILTER_BOX);
  if (source != dib) FreeImage_Unload(source);
  if (!scaled) return dib;
  FreeImage_Unload(dib);
  SetOriginalJpegSize(scaled, decodedWidth, decodedHeight);
  return scaled;
}

int LoadFlags(FREE_IMAGE_FORMAT fif, int sizeHint) {
  if (fif == FIF_JPEG) return JPEG_EXIFROTATE | (sizeHint << 16);
  if (fif == FIF_RAW) return sizeHint != 0 ? RAW_PREVIEW : RAW_DISPLAY;
  return 0;
}

// ---------------------------------------------------------------------------
// Extensions

struct FormatLists {
  std::mutex lock;
  int formatCount = -1;
  wxString wildcard;
  wxString searchable;  // the wildcard in lower case with ";" appended
};

FormatLists& Formats() {
  static FormatLists lists;
  return lists;
}

// Formats the library lists but cannot read (G3 in the Debian build) would
// only offer files that never open. Its PICT reader crashes on every file.
bool Readable(int fif) {
  return fif != FIF_PICT && FreeImage_FIFSupportsReading(FREE_IMAGE_FORMAT(fif)) != FALSE;
}

wxString BuildWildcard() {
  wxString wildcard;
  const int count = FreeImage_GetFIFCount();
  for (int fif = 0; fif < count; ++fif) {
    const char* list = FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(fif));
    if (!list || !*list || !Readable(fif)) continue;
    wxString extensions = wxString::FromUTF8(list);
    extensions.Replace(",", ";*.");
    wildcard << "*." << extensions << ";";
  }
  if (wildcard.EndsWith(";")) wildcard.RemoveLast();
  return "|" + wildcard;
}

// The wildcard and its searchable form, built once per library set-up.
std::pair<wxString, wxString> Wildcards() {
  FormatLists& lists = Formats();
  std::lock_guard<std::mutex> guard(lists.lock);
  const int count = FreeImage_GetFIFCount();
  if (count != lists.formatCount) {
    lists.wildcard = BuildWildcard();
    lists.searchable = (lists.wildcard + ";").Lower();
    lists.formatCount = count;
  }
  return {lists.wildcard, lists.searchable};
}

class ImageFileCollector : public wxDirTraverser {
 public:
  ImageFileCollector(wxArrayString& files, const wxArrayString& extensions)
      : files(files), extensions(extensions) {}

  // Marks a folder as visited; false when it was visited before.
  bool Enter(const wxString& dir) {
    struct stat st {};
    if (::stat(pvPathBytes(dir).c_str(), &st) != 0) return false;
    return visited.insert({st.st_dev, st.st_ino}).second;
  }

  wxDirTraverseResult OnFile(const wxString& name) override {
    const wxString ext = wxFileName(name).GetExt().Upper();
    if (ext.empty() || extensions.Index(ext, true) == wxNOT_FOUND) return wxDIR_CONTINUE;
    wxFileName absolute(name);
    absolute.MakeAbsolute();
    files.Add(absolute.GetFullPath());
    return wxDIR_CONTINUE;
  }

  wxDirTraverseResult OnDir(const wxString& dir) override {
    return Enter(dir) ? wxDIR_CONTINUE : wxDIR_IGNORE;
  }

  wxDirTraverseResult OnOpenError(const wxString&) override { return wxDIR_IGNORE; }

 private:
  wxArrayString& files;
  const wxArrayString& extensions;
  std::set<std::pair<dev_t, ino_t>> visited;
};

// ---------------------------------------------------------------------------
// Scale filters

struct FilterCommand {
  int filter;
  int command;
};

constexpr FilterCommand kFilterCommands[] = {
    {FILTER_BOX, 6078},     {FILTER_BICUBIC, 6079},    {FILTER_BILINEAR, 6080},
    {FILTER_BSPLINE, 6081}, {FILTER_CATMULLROM, 6082}, {FILTER_LANCZOS3, 6083},
};

// ---------------------------------------------------------------------------
// Metadata

wxString AsciiTagText(FITAG* tag) {
  if (!tag || FreeImage_GetTagType(tag) != FIDT_ASCII) return wxString();
  const char* value = static_cast<const char*>(FreeImage_GetTagValue(tag));
  if (!value) return wxString();
  return wxString::FromUTF8(value, strnlen(value, FreeImage_GetTagLength(tag)));
}

// The reference is read from the ASCII tag directly: FreeImage_TagToString
// writes into one static buffer and is not safe on several threads.
double ReadGpsDegrees(FIBITMAP* bitmap, const char* valueKey, const char* refKey,
                      const char* positiveRef, double sentinel) {
  FITAG* value = nullptr;
  FITAG* ref = nullptr;
  if (!bitmap || !FreeImage_GetMetadata(FIMD_EXIF_GPS, bitmap, valueKey, &value) ||
      !FreeImage_GetMetadata(FIMD_EXIF_GPS, bitmap, refKey, &ref) || !value || !ref) {
    return sentinel;
  }
  const auto* rationals = static_cast<const DWORD*>(FreeImage_GetTagValue(value));
  if (FreeImage_GetTagLength(value) != 24 || !rationals) return sentinel;
  double seconds = 0;
  const double factors[3] = {3600, 60, 1};
  for (int i = 0; i < 3; ++i) {
    const DWORD numerator = rationals[2 * i];
    const DWORD denominator = rationals[2 * i + 1];
    if (denominator != 0) seconds += double(numerator) / denominator * factors[i];
  }
  const double degrees = seconds / 3600;
  return AsciiTagText(ref) == positiveRef ? degrees : -degrees;
}

bool ParsePositive(wxString text, long& number) {
  return text.Trim(true).Trim(false).ToLong(&number) && number > 0;
}

bool SetAsciiComment(FIBITMAP* bitmap, FITAG* tag, const char* key, int number) {
  const std::string text = std::to_string(number);
  const DWORD length = DWORD(text.size() + 1);
  return FreeImage_SetTagKey(tag, key) && FreeImage_SetTagLength(tag, length) &&
         FreeImage_SetTagCount(tag, length) && FreeImage_SetTagType(tag, FIDT_ASCII) &&
         FreeImage_SetTagValue(tag, text.c_str()) &&
         FreeImage_SetMetadata(FIMD_COMMENTS, bitmap, key, tag);
}

#ifndef PV_DECODER_PROGRAM
// Pixel types the 32- and 24-bit conversions refuse (floating point, 32-bit
// integers, complex) are brought to 8 bits per channel first.
FIBITMAP* ConvertNonStandard(FIBITMAP* bitmap) {
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
  FIBITMAP* standard = type == FIT_RGBF || type == FIT_RGBAF
                           ? FreeImage_ToneMapping(bitmap, FITMO_DRAGO03, 0, 0)
                           : FreeImage_ConvertToStandardType(bitmap, TRUE);
  if (!standard) return nullptr;
  FIBITMAP* converted = FreeImage_ConvertTo32Bits(standard);
  FreeImage_Unload(standard);
  return converted;
}
#endif

}  // namespace

// ---------------------------------------------------------------------------

void OnImageLibraryMessage(FREE_IMAGE_FORMAT, const char* message) {
  const wxString text = MessageText(message);
  if (!text.empty()) RouteMessage(text);
}

void pvSetImageMessageHandler(pvImageMessageHandler handler) {
  MessageState& state = Messages();
  std::lock_guard<std::mutex> guard(state.lock);
  state.handler = std::move(handler);
}

std::vector<pvImageMessage> pvTakeImageMessages() {
  MessageState& state = Messages();
  std::lock_guard<std::mutex> guard(state.lock);
  std::vector<pvImageMessage> taken(state.sink.begin(), state.sink.end());
  state.sink.clear();
  return taken;
}

void pvReportImageMessage(const wxString& text) {
  if (!text.empty()) RouteMessage(text);
}

pvImageMessageCollector::pvImageMessageCollector() : previous(tCollector) { tCollector = this; }

pvImageMessageCollector::~pvImageMessageCollector() { tCollector = previous; }

void pvRouteImageMessages(const std::vector<pvImageMessage>& messages) {
  for (const pvImageMessage& message : messages) {
    // A collector on this thread takes them, as it takes messages raised here.
    if (tCollector)
      tCollector->Add(message);
    else
      Deliver(message.text, message.statusOnly);
  }
}

bool InitImageLibrary() {
  FreeImage_Initialise(FALSE);
  FreeImage_SetOutputMessage(OnImageLibraryMessage);
  pvSilenceLibraryChatter();
  // Objects the toolkit creates on first use, touched here so that worker
  // threads never race to create them.
  (void)wxString("x", *wxConvCurrent);
  (void)wxString("x", wxConvLocal);
  (void)wxThread::IsMain();
  // The first wxLogNull on a secondary thread makes the toolkit create its
  // per-thread data and the lock guarding it; a throwaway thread does that
  // now, so that two workers never race to create them.
  std::thread([] { wxLogNull quiet; }).join();
  Wildcards();
  // The first picture need not wait for its decoder to start.
  if (!pvIsDecoderProcess()) pvDecoderPool::Get().Prestart();
  return true;
}

bool ShutdownImageLibrary() {
  pvDecoderPool::Get().Shutdown();
  FreeImage_DeInitialise();
  return true;
}

wxString ThreadTag() { return wxThread::IsMain() ? "[main]" : "[worker]"; }

int GetImageFormat(const wxString& path, bool bySignature) {
  if (path.empty()) return FIF_UNKNOWN;
  const std::string name = pvPathBytes(path);
  FREE_IMAGE_FORMAT fif = FIF_UNKNOWN;
  if (bySignature && IsRegularFile(name.c_str())) fif = FreeImage_GetFileType(name.c_str(), 0);
  if (fif == FIF_UNKNOWN) fif = pvFormatFromFileName(name.c_str());
  return fif;
}

FIBITMAP* pvLoadFiBitmapInProcess(const wxString& location, bool inArchive, int width, int height,
                                  int fast) {
  if (location.empty()) return nullptr;
  const LoadLocation about(location);
  width = std::max(width, 0);
  height = std::max(height, 0);
  fast = std::max(fast, 0);
  int sizeHint = std::max(width, height);
  if (fast != 0) sizeHint = sizeHint != 0 ? sizeHint / fast : fast;
  // The hint travels in the upper half of the flags word.
  sizeHint = std::min(sizeHint, 0x7fff);

  Source source;
  int fif = FIF_UNKNOWN;
  pvArchiveLocation where;
  const bool member = inArchive && !(pvParseArchiveLocation(location, where) &&
                                     where.kind == pvArchiveLocation::Plain);
  if (!member) {
    source.path = inArchive ? where.archivePath : location;
    if (ExistsButIsNoFile(pvPathBytes(source.path).c_str())) return nullptr;
    fif = GetImageFormat(source.path, true);
  } else {
    wxString error;
    if (!pvReadArchiveMember(location, source.bytes, error)) {
      RouteMessage(error);
      return nullptr;
    }
    source.inMemory = true;
    wxMemoryInputStream memory(source.bytes.data(), source.bytes.size());
    wxInputStream* stream = &memory;
    FreeImageIO io = pvStreamIO();
    fif = FreeImage_GetFileTypeFromHandle(&io, stream, 0);
    if (fif == FIF_UNKNOWN) fif = FormatByMemberName(location);
  }
  if (fif == FIF_UNKNOWN) return nullptr;

  const FREE_IMAGE_FORMAT format = FREE_IMAGE_FORMAT(fif);
  if (!Readable(format)) {
    RouteMessage(wxString::Format(
        pvTranslate(wxTRANSLATE("%s cannot be shown: this kind of picture is not supported.")),
        location));
    return nullptr;
  }
  if (!FitsMemoryLimit(format, source, location, sizeHint)) return nullptr;
  FIBITMAP* dib = format == FIF_JPEG ? DecodeJpegDirectly(source, sizeHint) : nullptr;
  bool ownBmp = false;
  if (format == FIF_BMP) dib = DecodeLaterBmp(source, ownBmp);
  const bool topRowFirst = dib != nullptr;
  if (!dib && !ownBmp) dib = Decode(format, source, LoadFlags(format, sizeHint));
  if (!dib) return nullptr;
  if (!topRowFirst) FreeImage_FlipVertical(dib);
  if (format == FIF_JPEG) return ReduceOrRestore(dib, width, height, fast);
  return ReduceToBox(dib, width, height, fast);
}

size_t pvGetDecodeMemoryLimit() {
  const size_t set = gDecodeMemoryLimit.load();
  if (set != 0 || pvIsDecoderProcess()) return set;
  return pvDecoderPool::Get().GetMemoryLimit();
}

void pvSetDecodeMemoryLimit(size_t bytes) { gDecodeMemoryLimit = bytes; }

FIBITMAP* LoadFiBitmap(const wxString& location, bool inArchive, int width, int height, int fast) {
  if (location.empty()) return nullptr;
  const auto started = std::chrono::steady_clock::now();
  FIBITMAP* dib = nullptr;
  if (pvIsDecoderProcess()) {
    dib = pvLoadFiBitmapInProcess(location, inArchive, width, height, fast);
  } else {
    // The version decoded, taken before the decode so that a file replaced
    // meanwhile counts as changed.
    pvFileStamp stamp;
    if (!inArchive && pvReadFileStamp(location, stamp)) pvRememberDecodedStamp(location, stamp);
    const LoadLocation about(location);
    const pvDecodeRequest request{location, inArchive, width, height, fast};
    std::vector<wxString> messages;
    switch (pvDecoderPool::Get().Decode(request, dib, messages)) {
      case pvDecodeOutcome::Decoded:
        RouteMessages(messages);
        break;
      case pvDecodeOutcome::Crashed:
      case pvDecodeOutcome::TimedOut:
      case pvDecodeOutcome::FailedBefore:
        pvReportDecodeFailure(location);
        break;
      case pvDecodeOutcome::Interrupted:
        break;
      case pvDecodeOutcome::Unavailable:
        WarnNoDecoder();
        dib = pvLoadFiBitmapInProcess(location, inArchive, width, height, fast);
        break;
    }
  }

  if (dib && pvIsTraceEnabled()) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    pvTrace(wxString::Format("%s LoadFiBitmap: %s, size=%dx%d, fast=%d -> %ux%u in %.1f ms",
                             ThreadTag(), location, width, height, fast, FreeImage_GetWidth(dib),
                             FreeImage_GetHeight(dib), ms));
  }
  return dib;
}

// The decoder program never makes toolkit images; leaving them out keeps the
// toolkit's GUI libraries, and their start-up time, out of it.
#ifndef PV_DECODER_PROGRAM
wxImage LoadThumbnailImage(const wxString& location, bool inArchive, int width, int height) {
  if (location.empty()) return wxImage();
  FIBITMAP* dib = LoadFiBitmap(location, inArchive, width, height, 0);
  if (!dib) return wxImage();
  if (width < int(FreeImage_GetWidth(dib)) && height < int(FreeImage_GetHeight(dib))) {
    if (FIBITMAP* thumbnail = pvMakeThumbnail(dib, std::max(width, height))) {
      FreeImage_Unload(dib);
      dib = thumbnail;
    }
  }
  wxImage image;
  FiBitmapToImage(dib, image);
  FreeImage_Unload(dib);
  return image;
}

bool FiBitmapToImage(FIBITMAP* bitmap, wxImage& image, bool opaqueAsRgb) {
  image = wxImage();
  if (!bitmap || !FreeImage_HasPixels(bitmap)) return false;
  // Standard 24- and 32-bit bitmaps are read as they are; everything else
  // goes through the library's conversions.
  FIBITMAP* converted = nullptr;
  const unsigned sourceBpp = FreeImage_GetBPP(bitmap);
  const bool direct =
      FreeImage_GetImageType(bitmap) == FIT_BITMAP && (sourceBpp == 32 || sourceBpp == 24);
  if (!direct) {
    converted = FreeImage_ConvertTo32Bits(bitmap);
    if (!converted) converted = FreeImage_ConvertTo24Bits(bitmap);
    if (!converted) converted = ConvertNonStandard(bitmap);
    if (!converted) return false;
  }
  FIBITMAP* pixels = direct ? bitmap : converted;
  const int width = int(FreeImage_GetWidth(pixels));
  const int height = int(FreeImage_GetHeight(pixels));
  const unsigned bytesPerPixel = FreeImage_GetBPP(pixels) / 8;
  if (width <= 0 || height <= 0 || !image.Create(width, height, false)) {
    if (converted) FreeImage_Unload(converted);
    image = wxImage();
    return false;
  }
  unsigned char* rgb = image.GetData();
  if (!opaqueAsRgb || bytesPerPixel == 4) image.SetAlpha();
  unsigned char* alpha = image.GetAlpha();
  for (int y = 0; y < height; ++y) {
    const BYTE* pixel = FreeImage_GetScanLine(pixels, y);
    for (int x = 0; x < width; ++x) {
      rgb[0] = pixel[FI_RGBA_RED];
      rgb[1] = pixel[FI_RGBA_GREEN];
      rgb[2] = pixel[FI_RGBA_BLUE];
      if (alpha) *alpha++ = bytesPerPixel == 4 ? pixel[FI_RGBA_ALPHA] : 255;
      rgb += 3;
      pixel += bytesPerPixel;
    }
  }
  if (converted) FreeImage_Unload(converted);
  return true;
}
#endif

wxSize GetOriginalJpegSize(FIBITMAP* bitmap) {
  FITAG* widthTag = nullptr;
  FITAG* heightTag = nullptr;
  if (!bitmap || !FreeImage_GetMetadata(FIMD_COMMENTS, bitmap, "OriginalJPEGWidth", &widthTag) ||
      !FreeImage_GetMetadata(FIMD_COMMENTS, bitmap, "OriginalJPEGHeight", &heightTag)) {
    return wxSize(0, 0);
  }
  long width = 0;
  long height = 0;
  if (!ParsePositive(AsciiTagText(widthTag), width) ||
      !ParsePositive(AsciiTagText(heightTag), height) || width > INT_MAX || height > INT_MAX) {
    return wxSize(0, 0);
  }
  // The codec records the size before the picture is turned upright by its
  // Exif orientation.
  const unsigned bitmapWidth = FreeImage_GetWidth(bitmap);
  const unsigned bitmapHeight = FreeImage_GetHeight(bitmap);
  if ((bitmapWidth > bitmapHeight && width < height) ||
      (bitmapHeight > bitmapWidth && height < width)) {
    std::swap(width, height);
  }
  return wxSize(int(width), int(height));
}

bool SetOriginalJpegSize(FIBITMAP* bitmap, int width, int height) {
  if (!bitmap) return false;
  FITAG* tag = FreeImage_CreateTag();
  if (!tag) return false;
  SetAsciiComment(bitmap, tag, "OriginalJPEGWidth", width);
  SetAsciiComment(bitmap, tag, "OriginalJPEGHeight", height);
  FreeImage_DeleteTag(tag);
  return true;
}

double GetGpsLatitude(FIBITMAP* bitmap) {
  return ReadGpsDegrees(bitmap, "GPSLatitude", "GPSLatitudeRef", "N", 100.0);
}

double GetGpsLongitude(FIBITMAP* bitmap) {
  return ReadGpsDegrees(bitmap, "GPSLongitude", "GPSLongitudeRef", "E", 200.0);
}

wxString GetMetadataModelName(int model) {
  static const char* const names[] = {
      wxTRANSLATE("Comments"),  wxTRANSLATE("Main"),       wxTRANSLATE("Exif"),
      wxTRANSLATE("GPS"),       wxTRANSLATE("Maker Note"), wxTRANSLATE("Interoperability"),
      wxTRANSLATE("IPTC"),      wxTRANSLATE("XMP"),        wxTRANSLATE("GeoTIFF"),
      wxTRANSLATE("Animation"),
  };
  if (model < 0 || model >= int(sizeof names / sizeof names[0])) return wxString();
  return wxGetTranslation(names[model]);
}

void GetSupportedExtensions(wxArrayString& extensions, bool upperCase) {
  const int count = FreeImage_GetFIFCount();
  for (int fif = 0; fif < count; ++fif) {
    const char* list = FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(fif));
    if (!list || !Readable(fif)) continue;
    for (wxString ext : wxSplit(wxString::FromUTF8(list), ',', '\0')) {
      if (ext.empty()) continue;
      ext = upperCase ? ext.Upper() : ext.Lower();
      if (extensions.Index(ext, true) == wxNOT_FOUND) extensions.Add(ext);
    }
  }
}

wxString GetSupportedWildcard() { return Wildcards().first; }

bool IsSupportedFile(const wxString& name) {
  const wxString pattern = ("*." + name.AfterLast('.') + ";").Lower();
  return Wildcards().second.Find(pattern) != wxNOT_FOUND;
}

void ListImageFiles(const wxString& folder, wxArrayString& files,
                    const wxArrayString* upperCaseExtensions) {
  wxArrayString supported;
  if (!upperCaseExtensions) {
    GetSupportedExtensions(supported, true);
    upperCaseExtensions = &supported;
  }
  wxLogNull quiet;
  wxDir dir(folder);
  if (!dir.IsOpened()) return;
  ImageFileCollector collector(files, *upperCaseExtensions);
  collector.Enter(folder);
  dir.Traverse(collector, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
}

int ScaleFilterFromCommand(int id) {
  for (const FilterCommand& entry : kFilterCommands) {
    if (entry.command == id) return entry.filter;
  }
  return FILTER_BILINEAR;
}

int CommandFromScaleFilter(int filter) {
  for (const FilterCommand& entry : kFilterCommands) {
    if (entry.filter == filter) return entry.command;
  }
  return 6080;
}
