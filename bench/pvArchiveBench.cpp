// Archive listing and member reads, side by side: the toolkit's archive
// streams (what the program used before), libarchive walking the archive,
// and what the program uses now (a zip's directory indexed once, libarchive
// for every other kind, listing in a decoder process). Prints each figure as
// the median of several runs; asserts nothing.
//
//   pv_archive_bench [COUNT]   (COUNT small JPEGs per archive, default 500)
//   pv_archive_bench make FOLDER COUNT   writes FOLDER/photos.zip and
//                                        FOLDER/photos.7z for bench/archive.sh

#include <archive.h>
#include <archive_entry.h>
#include <wx/init.h>
#include <wx/tarstrm.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/pvArchiveListing.h"
#include "engine/pvArchiveNaming.h"
#include "engine/pvArchiveReader.h"
#include "engine/pvArchiveZipIndex.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"

namespace {

// Takes the values by copy, so the caller's vector keeps its order. An even count gives the upper
// of the two middle values: 60 values give index 30, the 31st smallest. The vector must not be
// empty, which holds here because Time runs at least once and main makes at least three members.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Milliseconds of `work`, median of `runs`.
double Time(const std::function<void()>& work, int runs = 5) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    // The steady clock does not jump when the system time is set, so a difference can't come out
    // negative.
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  // With five runs this is index 2 of the sorted times, so up to two slow runs, such as a first
  // one that finds nothing cached, leave the figure alone. With three runs it is index 1.
  return Median(ms);
}

// Makes one 320 x 240 JPEG in memory and returns its bytes. The generator is seeded per picture,
// so members differ from each other while the same seed gives the same pixels in every run.
std::string NoiseJpeg(int seed) {
  std::mt19937 random(seed);
  FIBITMAP* dib = FreeImage_Allocate(320, 240, 24);
  for (unsigned y = 0; y < 240; ++y) {
    BYTE* row = FreeImage_GetScanLine(dib, int(y));
    // A slope plus 0 to 63 of noise, wrapped to a byte: x = 250, y = 10 and noise 0 give 280,
    // stored as 24. The noise keeps the JPEG from shrinking to next to nothing. A row has 960
    // bytes, three for each pixel.
    for (unsigned x = 0; x < 320 * 3; ++x) row[x] = BYTE((x + y * 3 + (random() & 63)) & 255);
  }
  FIMEMORY* memory = FreeImage_OpenMemory();
  FreeImage_SaveToMemory(FIF_JPEG, dib, memory, 85);
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  // The acquired pointer refers to the stream's own buffer, so the bytes must be copied out before
  // FreeImage_CloseMemory releases it.
  std::string bytes(reinterpret_cast<char*>(data), size);
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(dib);
  return bytes;
}

// One file to be packed, held wholly in memory: its path inside the archive, with forward slashes,
// and its content.
struct Member {
  std::string name;
  std::string bytes;
};

// Packs the members in the order given, which is also the order the walks below meet them in.
// Format and filter are libarchive's names for them; the filter may be empty but not null.
bool Write(const std::string& path, const char* format, const char* filter,
           const std::vector<Member>& members) {
  archive* a = archive_write_new();
  archive_write_set_format_by_name(a, format);
  // An empty filter name leaves the output unfiltered, as for zip and 7z; "gzip" wraps the whole
  // tar stream.
  if (*filter) archive_write_add_filter_by_name(a, filter);
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) return false;
  for (const Member& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_copy_pathname(e, m.name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    // The size has to be set before the header is written, because the header records it and the
    // data that follows is measured against it.
    archive_entry_set_size(e, la_int64_t(m.bytes.size()));
    archive_write_header(a, e);
    archive_write_data(a, m.bytes.data(), m.bytes.size());
    archive_entry_free(e);
  }
  // Closing writes what belongs at the end of the file, such as a zip's central directory, so the
  // archive can't be read before this.
  archive_write_close(a);
  archive_write_free(a);
  return true;
}

// The toolkit's streams: list every entry, or read the one named `member`.
size_t WxWalk(const std::string& path, const char* kind, const std::string& member) {
  // Each release() below hands the file stream to the stream built on it, which deletes its parent
  // when it is destroyed itself. Only the outermost stream needs an owner here.
  auto file = std::make_unique<wxFileInputStream>(pvPathFromBytes(path));
  std::unique_ptr<wxArchiveInputStream> in;
  if (std::string(kind) == "zip")
    in = std::make_unique<wxZipInputStream>(file.release());
  else if (std::string(kind) == "tar")
    in = std::make_unique<wxTarInputStream>(file.release());
  else
    in = std::make_unique<wxTarInputStream>(new wxZlibInputStream(file.release(), wxZLIB_AUTO));
  // The result is the number of entries for a listing and the number of bytes for a member that
  // was found.
  size_t count = 0;
  while (wxArchiveEntry* raw = in->GetNextEntry()) {
    // GetNextEntry gives the entry to the caller and returns null after the last one.
    std::unique_ptr<wxArchiveEntry> entry(raw);
    ++count;
    // An empty name means a plain listing. Otherwise the walk stops at the match, so the time of a
    // read grows with the member's place in the archive.
    if (!member.empty() && entry->GetInternalName() == wxString::FromUTF8(member.c_str())) {
      std::vector<char> bytes(1 << 16);
      size_t total = 0;
      while (in->Read(bytes.data(), bytes.size()).LastRead() > 0) total += in->LastRead();
      return total;
    }
  }
  return count;
}

// libarchive walking the archive as it comes.
size_t LibarchiveWalk(const std::string& path, const std::string& member) {
  archive* a = archive_read_new();
  // The filters undo outer compression, so the tar reader also handles the .tar.gz.
  archive_read_support_filter_all(a);
  archive_read_support_format_zip(a);
  archive_read_support_format_tar(a);
  archive_read_support_format_7zip(a);
  archive_read_open_filename(a, path.c_str(), 65536);
  archive_entry* e = nullptr;
  size_t count = 0;
  size_t total = 0;
  while (archive_read_next_header(a, &e) >= ARCHIVE_WARN) {
    ++count;
    if (!member.empty() && member == archive_entry_pathname(e)) {
      std::vector<char> bytes(1 << 16);
      // The count is signed because libarchive returns 0 at the end of a member and a negative
      // value on failure; both end the loop.
      la_ssize_t got;
      while ((got = archive_read_data(a, bytes.data(), bytes.size())) > 0) total += size_t(got);
      // Nothing after the wanted member is visited, as in WxWalk, which keeps the two read figures
      // comparable.
      break;
    }
  }
  archive_read_free(a);
  return member.empty() ? count : total;
}

// Prints one table line. A negative time stands for "not measured" and becomes a dash, padded to
// the same ten characters as a number so that the columns stay aligned.
void Row(const char* what, double wx, double la, double ours) {
  auto cell = [](double v) {
    char text[32];
    if (v < 0)
      std::snprintf(text, sizeof text, "%10s", "-");
    else
      std::snprintf(text, sizeof text, "%10.2f", v);
    return std::string(text);
  };
  std::printf("  %-44s %s %s %s\n", what, cell(wx).c_str(), cell(la).c_str(), cell(ours).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer wx;
  pvUsePathBytesForFileNames();
  InitImageLibrary();
  if (argc == 4 && std::string(argv[1]) == "make") {
    std::vector<Member> photos;
    for (int i = 0; i < std::atoi(argv[3]); ++i) {
      char name[64];
      // The padded number makes name order equal to numeric order up to 9999.
      std::snprintf(name, sizeof name, "holiday/img_%04d.jpg", i);
      photos.push_back({name, NoiseJpeg(i)});
    }
    const std::string folder = argv[2];
    // The 7z is attempted only when Write succeeded for the zip; the exit status is 0 when both
    // calls did.
    return Write(folder + "/photos.zip", "zip", "", photos) &&
                   Write(folder + "/photos.7z", "7zip", "", photos)
               ? 0
               : 1;
  }
  // At least three members, so that first, middle and last are different ones: with 3 they are
  // indices 0, 1 and 2, with 500 they are 0, 250 and 499.
  const int count = argc > 1 ? std::max(3, std::atoi(argv[1])) : 500;
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char folder[] = "/tmp/pv-archive-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;

  std::vector<Member> members;
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "album/p%04d.jpg", i);
    members.push_back({name, NoiseJpeg(i)});
  }
  const std::string first = members.front().name;
  const std::string middle = members[members.size() / 2].name;
  const std::string last = members.back().name;
  const std::string zip = dir + "/a.zip", tar = dir + "/a.tar", tgz = dir + "/a.tar.gz",
                    sevenZ = dir + "/a.7z";
  // All four archives hold the same members in the same order, so differences between the rows
  // come from the format and the reader.
  Write(zip, "zip", "", members);
  Write(tar, "pax", "", members);
  Write(tgz, "pax", "gzip", members);
  Write(sevenZ, "7zip", "", members);
  pvDecoderPool::Get().Prestart();

  std::printf("%d JPEGs of 320 x 240 (%zu KB each); milliseconds, median of 5 runs\n", count,
              members[0].bytes.size() / 1024);
  std::printf("  %-44s %10s %10s %10s\n", "", "wx streams", "libarchive", "Pictova");
  for (const auto& c : {std::make_pair("zip", zip), std::make_pair("tar", tar),
                        std::make_pair("tar.gz", tgz), std::make_pair("7z", sevenZ)}) {
    // A std::string, so that the comparison below looks at the text and not at pointers, and so
    // that + can build the row titles.
    const std::string kind = c.first;
    const std::string& path = c.second;
    // WxWalk has no branch for 7z, so its column gets -1 there, which Row shows as a dash.
    const bool wxReads = kind != "7z";
    const pvArchiveLocation::Kind pvKind = pvArchiveKindOfName(pvPathFromBytes(path));
    pvArchiveListing listing;
    const double wxListMs = wxReads ? Time([&] { WxWalk(path, c.first, ""); }) : -1;
    const double laList = Time([&] { LibarchiveWalk(path, ""); });
    // A single run, and it must stay ahead of the repeated one below, which would otherwise take
    // the first call. The walks above have already read the file, so "first time" refers to
    // pvListArchive and not to the disk.
    const double cold = Time([&] { pvListArchive(pvPathFromBytes(path), pvKind, listing); }, 1);
    const double ours = Time([&] { pvListArchive(pvPathFromBytes(path), pvKind, listing); });
    Row((kind + ": list, first time (ours: in a decoder)").c_str(), wxListMs, laList, cold);
    Row((kind + ": list again").c_str(), -1, -1, ours);
    for (const auto& which : {std::make_pair("first", first), std::make_pair("middle", middle),
                              std::make_pair("last", last)}) {
      std::vector<unsigned char> bytes;
      const double wxReadMs = wxReads ? Time([&] { WxWalk(path, c.first, which.second); }) : -1;
      const double laRead = Time([&] { LibarchiveWalk(path, which.second); });
      const double ourRead = Time([&] {
        pvReadArchiveEntry(pvPathFromBytes(path), pvKind, which.second, size_t(512) << 20, bytes);
      });
      Row((kind + ": read the " + which.first + " member").c_str(), wxReadMs, laRead, ourRead);
    }
    // Stepping as the viewer does: each member decoded in a decoder process
    // in archive order, from the archive's start.
    std::vector<double> steps;
    const wxString url = pvArchiveFileUrl(pvPathFromBytes(path));
    // At most 60 steps, to bound the time with large archives. There are at least three members,
    // so Median gets a non-empty vector.
    for (int i = 0; i < std::min<int>(60, int(members.size())); ++i) {
      const wxString location =
          pvArchiveMemberLocation(url, pvKind, wxString::FromUTF8(members[size_t(i)].name.c_str()));
      // One run per member, because repeating the same member would no longer be a step forward.
      // Releasing the bitmap is part of the time.
      steps.push_back(Time([&] { FreeImage_Unload(LoadFiBitmap(location, true, 0, 0, 0)); }, 1));
    }
    Row((kind + ": decode members in order, median").c_str(), -1, -1, Median(steps));
  }

  // Many entries: the cost of a linear walk per member read.
  {
    const std::string many = dir + "/many.zip";
    std::vector<Member> small;
    for (int i = 0; i < 200000; ++i) {
      char name[64];
      // A thousand files to a folder: entry 199999 becomes d199/f199999.jpg. With one byte of
      // content each, the time goes into handling entries and not into data.
      std::snprintf(name, sizeof name, "d%03d/f%06d.jpg", i / 1000, i);
      small.push_back({name, "x"});
    }
    Write(many, "zip", "", small);
    std::printf("200000 one-byte entries in one zip\n");
    pvArchiveListing listing;
    const double wxListMs = Time([&] { WxWalk(many, "zip", ""); }, 3);
    const double laList = Time([&] { LibarchiveWalk(many, ""); }, 3);
    std::string detail;
    // Each run builds a new index object, so no run can profit from the one before.
    const double index = Time([&] { pvArchiveZipIndex().Build(many, detail); }, 3);
    const double ours =
        Time([&] { pvListArchive(pvPathFromBytes(many), pvArchiveLocation::Zip, listing); }, 3);
    Row("zip: list (ours: building the index)", wxListMs, laList, index);
    Row("zip: list in a decoder process", -1, -1, ours);
    std::vector<unsigned char> bytes;
    // The worst case for a linear walk: 199,999 entries are passed before the match.
    const std::string lastSmall = small.back().name;
    const double wxReadMs = Time([&] { WxWalk(many, "zip", lastSmall); }, 3);
    const double laRead = Time([&] { LibarchiveWalk(many, lastSmall); }, 3);
    const double ourRead = Time([&] {
      pvReadArchiveEntry(pvPathFromBytes(many), pvArchiveLocation::Zip, lastSmall, 1 << 20, bytes);
    });
    Row("zip: read the last member (ours: index kept)", wxReadMs, laRead, ourRead);
  }
  // The quoted path consists of the fixed prefix and the characters mkdtemp filled in. A failed
  // removal shows in the exit status.
  std::string remove = "rm -rf '" + dir + "'";
  return std::system(remove.c_str()) == 0 ? 0 : 1;
}
