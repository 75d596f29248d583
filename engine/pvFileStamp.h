#ifndef PV_ENGINE_PVFILESTAMP_H
#define PV_ENGINE_PVFILESTAMP_H

// What tells one version of a file from another (device, inode, size and
// modification time), and the version of each picture file as it was last
// decoded: a file rewritten in place or replaced since it was decoded must
// not be changed on the strength of what the screen shows of the old one.

#include <wx/string.h>

#include <sys/types.h>
#include <time.h>

struct pvFileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};

  bool operator==(const pvFileStamp& other) const;
  bool operator!=(const pvFileStamp& other) const { return !(*this == other); }
};

/// The stamp of the file at `path` (symbolic links followed); false when it
/// cannot be read.
bool pvReadFileStamp(const wxString& path, pvFileStamp& stamp);

/// Records `stamp` as the version of `path` last decoded. Keeps the most
/// recent few hundred paths. Any thread.
void pvRememberDecodedStamp(const wxString& path, const pvFileStamp& stamp);
/// The version of `path` last decoded; false when none is known. Any thread.
bool pvDecodedStamp(const wxString& path, pvFileStamp& stamp);

#endif
