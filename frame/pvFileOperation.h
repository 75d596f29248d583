#ifndef PV_FRAME_PVFILEOPERATION_H
#define PV_FRAME_PVFILEOPERATION_H

// Copying, moving, trashing and deleting files and folders, without a
// window. Nothing here ever replaces an existing name: a copy or a move
// whose name is taken gets "name (2).ext", "name (3).ext", ... Every new
// item is first written under a hidden temporary name in its destination
// folder (".pictova-tmp-<pid>-...", see engine/pvTempFile.h) and takes its
// real name in one rename once it is complete, so a crash or a kill leaves
// either no new item or a whole one, and the temporary is removed by the
// next operation in that folder. A move across file systems deletes its
// source only after the copy is complete, checked and on disk.

#include <wx/string.h>
#include <wx/translation.h>

#include <atomic>
#include <functional>
#include <string>

struct _GCancellable;

/// How one operation ended.
enum class pvFileOpResult {
  done,           ///< finished as asked
  cancelled,      ///< Cancel() stopped it; the source is whole, nothing new is left
  sourceMissing,  ///< the item to copy, move or delete does not exist
  intoItself,     ///< refused: a folder cannot be moved into itself
  noTrash,        ///< its file system has no trash; nothing was changed
  failed,         ///< the system refused; GetError() says why
};

/// One file operation at a time. The operations run on the calling thread
/// (any thread, one at a time per object); Cancel() may be called from any
/// other thread meanwhile.
class pvFileOperation {
 public:
  pvFileOperation();
  ~pvFileOperation();
  pvFileOperation(const pvFileOperation&) = delete;
  pvFileOperation& operator=(const pvFileOperation&) = delete;

  /// Called on the operation's thread after each file (not folder) has been
  /// copied, moved across or deleted, for a progress display.
  void SetFileDoneHandler(std::function<void()> handler) { fileDone = std::move(handler); }

  /// Asks the running and every later operation of this object to stop as
  /// soon as it can without leaving a partial item behind. Any thread.
  void Cancel();
  bool IsCancelled() const;

  /// Copies (or, with `move`, moves) `source` into the folder `folder`
  /// under its own name, or the first free numbered name. A symbolic link
  /// is copied as the link. A folder is copied with everything below it; it
  /// may be copied into itself (the new copy is not copied again), but not
  /// moved into itself. Moving an item into the folder it is already in
  /// leaves it there. `target` receives the path the new item got (for a
  /// move that stayed: `source`), and on failure the path it would have
  /// got.
  pvFileOpResult CopyInto(const wxString& source, const wxString& folder, bool move,
                          wxString* target);

  /// Moves `path` to the desktop's trash. noTrash when its file system has
  /// none (then the caller may ask and Delete instead).
  pvFileOpResult Trash(const wxString& path);

  /// Deletes `path` for good, a folder with everything below it. A folder
  /// first disappears from its parent in one rename, so a kill never leaves
  /// it half deleted under its name.
  pvFileOpResult Delete(const wxString& path);

  /// The system's words for the last failure; empty after success.
  const wxString& GetError() const { return error; }

 private:
  pvFileOpResult CopyTree(const std::string& from, const std::string& to, bool top);
  pvFileOpResult CopyOne(const std::string& from, const std::string& to);
  pvFileOpResult Fail(int errnum, const std::string& path);
  void FileDone();

  _GCancellable* cancellable;
  std::function<void()> fileDone;
  wxString error;
  // The temporary folder a copy is being written to; never copied into
  // itself when a folder is copied inside its own tree.
  unsigned long long skipDevice = 0;
  unsigned long long skipInode = 0;
};

/// True when `other` names the folder `folder` or a folder below it, after
/// symbolic links and ".." are resolved.
bool IsSameOrInside(const wxString& folder, const wxString& other);

/// The number of files below `path` (all of them, hidden ones too, links
/// counted as files and not followed); 1 for a file.
int pvCountFiles(const wxString& path);

/// Removes the temporary items (files, links and folders with all they
/// hold) that ended runs of the program left in `folder`, if they belong to
/// this user. Returns how many were removed. Any thread.
int pvRemoveStaleTemporaries(const wxString& folder);

#endif
