/*
 * Runs the rescale command without a window: the arguments become a task, one worker carries it
 * out, and the main thread prints progress until it ends. The main function sets up the toolkit
 * and image library, parses, runs and shuts down again. Worker and main thread share the task's
 * counters and the ConsoleSink, whose mutex guards the finished flag and the queued failure lines.
 * A signal only sets gInterrupted, which the waiting loop polls. The task belongs to the main
 * function until pvRunRescaleTask takes it over for the task list.
 */
#include "tasks/pvRescaleCommand.h"

#include <signal.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "engine/pvDecoderPool.h"
#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"
#include "tasks/pvRescaleRules.h"
#include "tasks/pvRescaleTask.h"
#include "tasks/pvRescaleThread.h"
#include "tasks/pvTaskList.h"

namespace {

std::atomic<bool> gInterrupted{false};

// A signal handler may do very little, so this sets the flag and leaves cancelling and printing to
// pvRunRescaleTask.
void OnInterrupt(int) { gInterrupted = true; }

// The worker's reports, for the main thread to print.
class ConsoleSink : public pvTaskEventSink {
 public:
  /// Worker thread: one picture failed.
  void AddFailure(const wxString& line) {
    std::lock_guard<std::mutex> hold(lock);
    failures.push_back(line);
  }
  /// The failures reported since the last call, in their order.
  std::deque<wxString> TakeFailures() {
    std::lock_guard<std::mutex> hold(lock);
    std::deque<wxString> taken;
    // Swapping empties the queue at once under the lock; the caller prints without holding it, so
    // a slow terminal does not hold up the worker.
    taken.swap(failures);
    return taken;
  }
  void PostTaskEvent(int id, long) override {
    std::lock_guard<std::mutex> hold(lock);
    if (id == kFinished) finished = true;
    changed.notify_all();
  }
  /// Waits up to `ms` for a report; true once the worker finished.
  bool Wait(int ms) {
    std::unique_lock<std::mutex> hold(lock);
    // Any report or a spurious wake-up ends this wait early, so false means only not finished yet.
    // A finish reported between two calls is kept in the flag and seen by the next one.
    changed.wait_for(hold, std::chrono::milliseconds(ms));
    return finished;
  }

 private:
  std::mutex lock;
  std::condition_variable changed;
  bool finished = false;
  std::deque<wxString> failures;
};

const char* const kUsageLine =
    "Usage: pictova rescale --size WxH [--exact] [--filter NAME] [--format EXT]\n"
    "                       [--exists skip|overwrite|rename] SRC DST\n";

wxString ProgressLine(const pvRescaleTask& task, double seconds) {
  // A negative count is shown as 0, and no elapsed time gives a rate of 0. With 30 of 120 done in
  // 12 seconds and 2 failures, the line reads 30/120 pictures, 2 failed, 2.5 pictures/s.
  const int done = std::max(task.processed.load(), 0);
  const double rate = seconds > 0 ? done / seconds : 0.0;
  return wxString::Format("%d/%d pictures, %d failed, %.1f pictures/s", done, task.GetTotal(),
                          task.failures.load(), rate);
}

const char* ErrorText(int kind) {
  switch (kind) {
    case pvManagedTask::kNoSpace:
      return "Not enough space on destination.";
    case pvManagedTask::kNotWritable:
      return "Destination is not writable.";
    case pvManagedTask::kUnreadable:
      return "Some files cannot be read.";
    case pvRescaleTask::kNotRescaled:
      return "Some files cannot be rescaled.";
    default:
      return "Failed to write on destination.";
  }
}

}  // namespace

wxString pvRescaleFailureReason(int kind, int error) {
  // An error of 0 means no system cause is known and selects the fixed wording. On Linux,
  // kUnreadable with EACCES becomes "cannot be read: Permission denied"; kNotRescaled has one text
  // whatever the error.
  const wxString cause = error != 0 ? wxString::FromUTF8(std::strerror(error)) : wxString();
  switch (kind) {
    case pvManagedTask::kUnreadable:
      return cause.empty() ? wxString("cannot be read") : "cannot be read: " + cause;
    case pvRescaleTask::kNotRescaled:
      return "cannot be decoded, or its copy not written in this format";
    case pvManagedTask::kNoSpace:
      return "its copy cannot be written: " +
             (cause.empty() ? wxString("not enough space on the destination") : cause);
    case pvManagedTask::kNotWritable:
      return "its copy cannot be written: " +
             (cause.empty() ? wxString("the destination is not writable") : cause);
    default:
      return cause.empty() ? wxString("its copy cannot be written")
                           : "its copy cannot be written: " + cause;
  }
}

wxString pvRescaleHelp() {
  return wxString(kUsageLine) +
         "Writes a rescaled copy of every picture below the folder SRC into DST,\n"
         "keeping the subfolders.\n"
         "  --size WxH     each copy fits within W x H (H x W for portrait pictures),\n"
         "                 its proportions kept\n"
         "  --exact        each copy gets exactly that size, whatever its proportions\n"
         "  --filter NAME  box, bicubic, bilinear (default), bspline, catmullrom, lanczos\n"
         "  --format EXT   the copies' format, by its extension (default jpg)\n"
         "  --exists WHAT  when a copy's name is taken: rename (default, name_1...),\n"
         "                 skip or overwrite\n"
         "  --help         this text\n"
         "Each picture that fails is named on standard error. Exit status: 0 when every\n"
         "picture was written or skipped, 1 when one failed, 2 for a command line that\n"
         "cannot be used, 130 when interrupted.\n";
}

// Looks at the whole line before any parsing, so help is given even when other arguments are
// wrong.
bool pvWantsRescaleHelp(const wxArrayString& args) {
  for (const wxString& arg : args)
    if (arg == "--help" || arg == "-h") return true;
  return false;
}

wxString pvRescaleUsage() {
  return "\t\t           | rescale --size WxH [--exact] [--filter NAME] [--format EXT]\n"
         "\t\t             [--exists skip|overwrite] SRC DST\n";
}

bool pvIsRescaleCommand(int argc, char** argv) {
  return argc >= 2 && strcasecmp(argv[1], "rescale") == 0;
}

// Options and folders may come in any order, and a repeated option overrides the earlier one. On
// false, error holds the reason and the task may be partly filled, so it must not be run. The
// folders and the picture list are set only after every check has passed.
bool pvParseRescaleArguments(const wxArrayString& args, pvRescaleTask& task, wxString* error) {
  bool sized = false;
  // As command-line thumbnailers do: within the size, proportions kept.
  task.keepProportions = true;
  wxArrayString folders;
  for (size_t i = 0; i < args.size(); ++i) {
    const wxString& arg = args[i];
    if (arg == "--exact") {
      task.keepProportions = false;
      continue;
    }
    const bool option =
        arg == "--size" || arg == "--filter" || arg == "--format" || arg == "--exists";
    if (!option) {
      // Only a double dash marks an option; other words, even with a single dash, count as
      // folders.
      if (arg.StartsWith("--")) {
        *error = wxString::Format("unknown option %s", arg);
        return false;
      }
      folders.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) {
      *error = wxString::Format("%s needs a value", arg);
      return false;
    }
    // The value is consumed here whatever it looks like: in "--size --exact" the second word is
    // taken as the size and refused.
    const wxString& value = args[++i];
    if (arg == "--size") {
      if (!pvParseRescaleSize(value, &task.width, &task.height)) {
        *error =
            wxString::Format("the size \"%s\" is not WIDTHxHEIGHT (for example 640x480)", value);
        return false;
      }
      sized = true;
    } else if (arg == "--filter") {
      task.filter = pvFindRescaleFilter(value);
      if (task.filter < 0) {
        *error = wxString::Format(
            "unknown filter \"%s\" (box, bicubic, bilinear, bspline, catmullrom, lanczos)", value);
        return false;
      }
    } else if (arg == "--format") {
      task.format = value.Upper();
      // An extension given as .jpg is first .JPG and then JPG.
      if (task.format.StartsWith(".")) task.format.Remove(0, 1);
      if (!pvIsWritableExtension(task.format)) {
        *error = wxString::Format("cannot write pictures in the format \"%s\"", value);
        return false;
      }
    } else if (value == "skip") {
      task.whenExists = pvRescaleTask::kSkip;
    } else if (value == "overwrite") {
      task.whenExists = pvRescaleTask::kOverwrite;
    } else if (value == "rename") {
      task.whenExists = pvRescaleTask::kAutoRename;
    } else {
      *error = wxString::Format("--exists takes skip, overwrite or rename, not \"%s\"", value);
      return false;
    }
  }
  if (!sized) {
    *error = "--size WIDTHxHEIGHT is required";
    return false;
  }
  if (folders.size() != 2) {
    *error = "give the source folder and the destination folder";
    return false;
  }
  const wxString source = pvNormaliseFolder(folders[0]);
  if (!wxFileName::DirExists(source)) {
    *error = wxString::Format("the source %s is not a folder", folders[0]);
    return false;
  }
  task.sourceText = source;
  task.destinationText = pvNormaliseFolder(folders[1]);
  task.openTarget = task.destinationText;
  task.items.clear();
  ListImageFiles(source, task.items);
  task.items.Sort();
  // Copies already written below the source (a destination inside it) are
  // not rescaled again.
  pvDropPicturesInDestination(task.items, task.destinationText);
  return true;
}

// Takes over the task, runs it to its end or to an interrupt, and gives the exit status 0, 1 or
// 130. With terminal set, one progress line is rewritten in place on out; otherwise progress
// appears there once, at the end.
int pvRunRescaleTask(pvRescaleTask* owned, FILE* out, bool terminal, FILE* errors) {
  // Declared before the list and so destroyed after it, because the worker in the list is given a
  // pointer to this sink.
  ConsoleSink sink;
  pvTaskList list;
  pvRescaleTask& task = *owned;
  auto* worker = new pvRescaleThread(task, &sink);
  // The callback only queues the line, as it runs on the worker's thread, and it is set before
  // Schedule can start the worker.
  worker->SetFailureReport([&sink](const wxString& path, int kind, int error) {
    sink.AddFailure(path + ": " + pvRescaleFailureReason(kind, error));
  });
  // The failures so far, one line each, the progress line cleared first.
  const auto printFailures = [&] {
    std::deque<wxString> failures = sink.TakeFailures();
    if (failures.empty()) return;
    // The sequence returns to the start of the line and erases it. Flushing before the errors are
    // written keeps the order right when both streams show on one terminal.
    if (terminal) {
      std::fprintf(out, "\r\033[K");
      std::fflush(out);
    }
    for (const wxString& line : failures)
      std::fprintf(errors, "pictova: %s\n", static_cast<const char*>(line.utf8_str()));
    std::fflush(errors);
  };
  if (!list.Add(owned, worker)) {
    std::fprintf(out, "pictova: failed to create thread\n");
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  const auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  list.Schedule(1);
  bool interrupted = false;
  while (!sink.Wait(250)) {
    // Checked after each wait of at most 250 ms, so an interrupt is acted on about that soon. Row
    // 0 is the only task.
    if (gInterrupted && !interrupted) {
      interrupted = true;
      list.Cancel(0);
      break;
    }
    printFailures();
    if (terminal) {
      std::fprintf(out, "\r%s\033[K",
                   static_cast<const char*>(ProgressLine(task, seconds()).utf8_str()));
      std::fflush(out);
    }
  }
  list.Finish(task.serial);
  // Failures reported after the loop's last look are still queued and are printed before the
  // summary.
  printFailures();
  const wxString line = ProgressLine(task, seconds());
  std::fprintf(out, "%s%s\n", terminal ? "\r\033[K" : "",
               static_cast<const char*>(line.utf8_str()));
  int status = 0;
  const int kind = task.errorType.load();
  // An interrupt outranks failures. Otherwise a worker that ended early counts as failed too: 118
  // of 120 processed gives 1 even with no failure counted.
  if (interrupted) {
    std::fprintf(out, "pictova: interrupted\n");
    status = 130;
  } else if (task.failures.load() > 0 || kind != pvManagedTask::kNoError ||
             task.processed.load() < task.GetTotal()) {
    std::fprintf(out, "pictova: %s\n", ErrorText(kind));
    status = 1;
  }
  return status;
}

int pvRescaleCommandMain(int argc, char** argv) {
  wxInitializer toolkit;
  if (!toolkit.IsOk()) {
    std::fprintf(stderr, "pictova: cannot initialise\n");
    return 2;
  }
  pvUsePathBytesForFileNames();
  InitImageLibrary();
  wxArrayString args;
  for (int i = 2; i < argc; ++i) args.push_back(pvPathFromBytes(argv[i], std::strlen(argv[i])));
  auto* task = new pvRescaleTask;
  wxString error;
  int status = 2;
  if (pvWantsRescaleHelp(args)) {
    std::fputs(pvRescaleHelp().utf8_str(), stdout);
    delete task;
    status = 0;
  } else if (!pvParseRescaleArguments(args, *task, &error)) {
    std::fprintf(stderr, "pictova rescale: %s\n%s", static_cast<const char*>(error.utf8_str()),
                 kUsageLine);
    delete task;
  } else {
    // Installed only now, so an interrupt during the setup and the parsing still ends the program
    // in the usual way.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    status = pvRunRescaleTask(task, stdout, isatty(STDOUT_FILENO) != 0);
  }
  // The decoder pool is shut down before the image library, and toolkit, being a local, goes last,
  // on return.
  pvDecoderPool::Get().Shutdown();
  ShutdownImageLibrary();
  return status;
}
