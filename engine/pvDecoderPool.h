#ifndef PV_ENGINE_PVDECODERPOOL_H
#define PV_ENGINE_PVDECODERPOOL_H

// Decoding in separate processes. The image library is old and crashes,
// hangs or allocates without bound on some damaged files; a viewer opens and
// prefetches whatever lies in a folder, so every decode of untrusted bytes
// runs in a small decoder program (pictova-decoder) that the pool starts
// with posix_spawn, feeds requests over a socket and reads results from
// shared memory. A decoder that dies is replaced; one that runs past the
// time limit is killed; each runs under a memory limit.
//
// The pool serves any number of threads at once: each call takes an idle
// decoder (starting one when fewer than the maximum run) and waits for one
// otherwise.

#include <wx/string.h>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/pvFreeImage.h"

struct pvDecoderRequest;
struct pvDecoderReply;

/// One decode as LoadFiBitmap takes it.
struct pvDecodeRequest {
  wxString location;
  bool inArchive = false;
  int width = 0;
  int height = 0;
  int fast = 0;
};

enum class pvDecodeOutcome {
  Decoded,       ///< the decoder answered; the bitmap may still be null (a clean failure)
  Crashed,       ///< the decoder died while decoding
  TimedOut,      ///< the decoder ran past the time limit and was killed
  Unavailable,   ///< no decoder could be started
  Interrupted,   ///< the wait was given up (the program is closing, or the GUI thread
                 ///< would have waited too long for another thread's decode)
  FailedBefore,  ///< this picture, unchanged, crashed or hung its decoder earlier: not tried again
};

class pvDecoderPool {
 public:
  /// The program's pool. Never destroyed before exit; any thread.
  static pvDecoderPool& Get();

  /// Decodes in a decoder process. On Decoded, `result` is a new bitmap owned
  /// by the caller or null, and `messages` holds the library's messages of
  /// the decode in order, for the caller to route. Any thread.
  ///
  /// One picture is never decoded twice at once: a request for a picture
  /// that another thread is decoding waits for that decode first, and a
  /// picture whose decoder crashed or hung is not tried again until the
  /// file changes (or the pool's settings do). The GUI thread never waits
  /// longer than GetMainThreadTimeLimit for a decode to start or to end.
  pvDecodeOutcome Decode(const pvDecodeRequest& request, FIBITMAP*& result,
                         std::vector<wxString>& messages);

  /// Lists the archive at `path` (its pvArchiveLocation::Kind in `kind`) in
  /// a decoder process, under the same time and memory limits as a decode.
  /// On Decoded, `listing` holds the serialized pvArchiveListing. Any thread.
  pvDecodeOutcome ListArchive(const wxString& path, int kind, std::vector<unsigned char>& listing);

  /// Gives up every wait under way in Decode (each returns Interrupted and
  /// its decoder is ended); later decodes run as usual. Any thread.
  void InterruptWaits();
  /// Gives up every wait under way and every one to come: the program is
  /// closing. Safe to call from a signal handler.
  static void InterruptForGood();

  /// Starts one decoder ahead of the first request when none runs, so that
  /// the first picture does not wait for it. Any thread.
  void Prestart();

  /// Ends every idle decoder; busy ones end when their decode returns. The
  /// pool starts new decoders on the next request. Any thread.
  void Shutdown();

  /// Longest time one decode may take before its decoder is killed
  /// (default 60 s).
  void SetTimeLimit(std::chrono::milliseconds limit);
  std::chrono::milliseconds GetTimeLimit() const;
  /// The longest the GUI thread waits for one decode: the time limit, but
  /// never more than 15 s, since the window is frozen meanwhile.
  std::chrono::milliseconds GetMainThreadTimeLimit() const;

  /// Memory one decoder may hold, in bytes (0: no limit; default half the
  /// machine's memory, within 1 to 4 GB). Decoders started before a change
  /// are replaced as they fall idle. The decoder applies it as its data
  /// limit (RLIMIT_DATA); sanitizer builds, whose shadow memory no such
  /// limit allows, pass it to the sanitizer's allocator instead
  /// (max_allocation_size_mb and hard_rss_limit_mb).
  void SetMemoryLimit(size_t bytes);
  size_t GetMemoryLimit() const;

  /// The decoder program; empty restores the default search: the
  /// PICTOVA_DECODER environment variable, then pictova-decoder next to the
  /// running program, then the one the build made.
  void SetProgram(const std::string& path);
  std::string GetProgram() const;

  /// Decoders that run, idle or busy, and the most that may run.
  int GetRunningCount() const;
  int GetMaxCount() const { return maxCount; }
  /// Process ids of the idle decoders, for tests that end one from outside.
  std::vector<pid_t> GetIdlePids() const;
  /// Requests sent to decoders since the start, for tests that count attempts.
  long GetRequestCount() const { return requestCount.load(); }

 private:
  /// The pool's record of one decoder process.
  struct Worker;

  pvDecoderPool();

  std::unique_ptr<Worker> Acquire(long interruptEpoch, bool& interrupted);
  void Release(std::unique_ptr<Worker> worker, bool healthy);
  std::unique_ptr<Worker> Spawn(size_t memoryLimit, int generation) const;
  std::unique_ptr<Worker> SpawnHere(size_t memoryLimit, int generation) const;
  pvDecodeOutcome DecodeOnce(const pvDecodeRequest& request, FIBITMAP*& result,
                             std::vector<wxString>& messages, std::chrono::milliseconds limit,
                             long interruptEpoch);
  // Sends one request and reads its reply, waiting at most `limit` and
  // giving up at once when the wait is interrupted; Decoded when a reply came.
  pvDecodeOutcome Exchange(Worker& worker, const pvDecoderRequest& wire, pvDecoderReply& reply,
                           bool& sent, std::chrono::milliseconds limit, long interruptEpoch);
  pvDecodeOutcome RunOn(Worker& worker, const pvDecodeRequest& request, FIBITMAP*& result,
                        std::vector<wxString>& messages, bool& sent,
                        std::chrono::milliseconds limit, long interruptEpoch);
  pvDecodeOutcome RunListOn(Worker& worker, const wxString& path, int kind,
                            std::vector<unsigned char>& listing, bool& sent,
                            std::chrono::milliseconds limit, long interruptEpoch);
  void ForgetInheritedLocked();
  void ForgetFailures();

  /// What is known of one picture: whether a decode of it runs, and how its
  /// last decode failed, for the file as it was then.
  struct PictureRecord;
  std::mutex recordLock;
  std::condition_variable recordChanged;
  std::map<std::pair<wxString, bool>, PictureRecord> records;
  std::atomic<long> requestCount{0};

  mutable std::mutex lock;
  std::condition_variable freed;
  std::vector<std::unique_ptr<Worker>> idle;
  int running = 0;
  int generation = 0;
  pid_t owner;
  int maxCount;
  std::chrono::milliseconds timeLimit;
  size_t memoryLimit;
  std::string program;
};

/// Where an installed program keeps its decoder, given the program's folder
/// (below the prefix that folder belongs to, so a moved prefix still works);
/// empty in a build made without install rules.
std::string pvInstalledDecoderPath(const std::string& programFolder);

/// Called by the decoder program before InitImageLibrary, so that a decoder
/// never starts decoders of its own.
void pvMarkDecoderProcess();
bool pvIsDecoderProcess();

#endif
