#ifndef PV_ENGINE_PVTEMPFILE_H
#define PV_ENGINE_PVTEMPFILE_H

// Temporary files written beside a file that is about to be replaced (a
// turned picture, the settings file). A program killed between creating
// one and renaming it leaves it behind; the name says it is ours and which
// process made it, so that a later run can tell a dead one from one being
// written and remove it. Names are short whatever the file's own name, so
// that they fit wherever the file's name fits.

#include <cstddef>
#include <string>

/// The fixed start of every temporary file name: ".pictova-tmp-<pid>-".
extern const char* const kPvTempFilePrefix;

/// Creates a new temporary file in `folder` (no trailing "/"), named
/// ".pictova-tmp-<pid>-<unique>", open for writing with mode 0666 through
/// the umask. Returns the descriptor (close-on-exec) and sets `path`; -1
/// with errno set when it cannot be created. Any thread.
int pvCreateTempFile(const std::string& folder, std::string& path);

/// Writes all `size` bytes at `data` to `fd`, again after an interrupted or
/// short write; false (errno set) when the file takes no more. Any thread.
bool pvWriteAll(int fd, const void* data, size_t size);

/// Removes the temporary files in `folder` whose process has ended and
/// which belong to the user running this program (others' are not ours to
/// remove). Returns how many were removed. Any thread.
int pvRemoveStaleTempFiles(const std::string& folder);

#endif
