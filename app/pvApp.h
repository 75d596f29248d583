#ifndef PV_APP_PVAPP_H
#define PV_APP_PVAPP_H

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <map>

#include "app/pvScreenSaver.h"
#include "app/pvSettings.h"
#include "engine/pvLoaderHost.h"

class pvLoadThread;

class pvFrame;

/// One application-wide flag with its own mutex. The setter holds the mutex
/// while it stores the value and runs its side effects, so two setters never
/// interleave; the getter reads without locking. Any thread may call.
class pvGuardedFlag {
 public:
  bool Get() const { return value.load(std::memory_order_relaxed); }
  /// Stores `on` and runs `effects` under the lock; false when the lock could
  /// not be taken (then nothing changes).
  template <typename Effects>
  bool Set(bool on, Effects effects) {
    wxMutexLocker lock(mutex);
    if (!lock.IsOk()) return false;
    return effects(on) ? (value.store(on), true) : false;
  }

 private:
  std::atomic<bool> value{false};
  wxMutex mutex;
};

/// The application object: lives for the whole run and owns what every
/// window shares. Reached from anywhere on the GUI thread through wxGetApp().
class pvApp : public wxApp, public pvLoaderHost {
 public:
  pvApp();
  ~pvApp() override;

  /// Starts the toolkit without its OpenGL set-up (see the definition).
  bool Initialize(int& argc, wxChar** argv) override;
  bool OnInit() override;
  int OnExit() override;
  wxAppTraits* CreateTraits() override;

  /// True once a command that does its work and ends the program (reg,
  /// unreg) has run: the start-up then stopped on purpose, not by failure,
  /// and the process exits with 0 rather than the toolkit's start-up error.
  static bool EndedByCommand();

  /// False only when help was asked ("/?" or "-h" first).
  bool ParseCommandLine(const wxArrayString& args);
  /// Runs one command string ("keyword|arg|..."); the main window's result
  /// for locate and slideshow, false otherwise.
  bool ExecuteCommand(const wxString& command);
  void ShowUsage();
  /// Installs the locale and the program's catalogue for `language` (a
  /// wxLanguage; wxLANGUAGE_DEFAULT is the system's), looking for
  /// "pictova_<canonical name>.mo", then "pictova_<language>.mo" (the
  /// canonical name up to its first "_") in `catalogueDir`, then rebuilds
  /// the main window's texts. True for English, which needs no catalogue;
  /// false when no catalogue was found or the language is unknown, and then
  /// English is in force. GUI thread only.
  bool SetLanguage(const wxString& catalogueDir, int language);
  /// The wxLanguage whose texts are in force (English after a failed switch).
  int GetLanguage() const { return language; }

  /// Shows a message of the image library: a statusOnly text in field 0 of
  /// the main window's status bar, any other in a message box (caption
  /// "Message"), after which an interrupt is requested when a slide show or
  /// thumbnail run is running (interruptible), so that it stops; the next
  /// one is not affected. GUI thread only; may run a modal loop.
  void ShowImageMessage(const wxString& text, bool statusOnly);
  /// Routes the image library's messages to ShowImageMessage.
  void InstallImageMessageHandler();

  /// Reloads the current picture at full resolution, discarding in-memory
  /// edits; asks first (with `caption`) when the picture is modified.
  bool ReloadOriginal(const wxString& caption);
  /// The exit handshake with the loader thread; the loader is gone after it.
  void StopLoadThread();

  // pvLoaderHost: what the loader thread reads of the application.
  bool IsQuitting() const override { return quitting.load(); }
  int GetCacheCapacity() const override { return settings.cacheCapacity; }
  int GetRotationSetting() const override { return settings.rotation; }
  void SetLoaderStopRequest(bool request) override { loaderStopRequest = request; }
  bool IsLoaderStopRequested() const override { return loaderStopRequest.load(); }

  /// Folder of the executable, without a trailing separator: where the
  /// settings file and the catalogues are looked for.
  const wxString& GetProgramDir() const { return programDir; }
  /// Points the program at another program folder; start-up takes it from
  /// the executable's path, tests from a folder of their own.
  void SetProgramDir(const wxString& dir) { programDir = dir; }
  pvFrame* GetFrame() const { return frame; }

  // Guarded flags: setters may be called from any thread and also enable or
  // disable the matching commands; getters never block.
  bool SetInterruptRequested(bool on);
  bool IsInterruptRequested() const { return interruptRequested.Get(); }
  bool SetInterruptible(bool on);
  bool IsInterruptible() const { return interruptible.Get(); }
  bool SetModified(bool on);
  bool IsModified() const { return modified.Get(); }
  bool SetFileSelected(bool on);
  bool IsFileSelected() const { return fileSelected.Get(); }

  // Plain application state, written on the GUI thread; the loader and the
  // long operations read `quitting` to stop their work.
  std::atomic<bool> quitting{false};
  bool executingCommand = false;
  bool viewReady = false;
  std::atomic<bool> loaderStopRequest{false};
  bool processingExplore = false;
  bool suppressShow = false;
  int initState = 0;
  bool configPresent = false;
  pvSettings settings;
  /// The background loader; null when it could not be started and after exit.
  pvLoadThread* loadThread = nullptr;
  wxArrayString commands;
  wxArrayString exploreRequests;
  wxString quotedExe;
  wxString openCommand;
  std::map<wxString, wxString> defaultProgIds;

 protected:
  /// Start-up work that opens no window: the image library, the virtual file
  /// system handlers and the program folder. Test applications call it alone.
  void InitCore(const wxString& argv0);
  /// Releases what InitCore set up.
  void ExitCore();

  wxString programDir;
  pvFrame* frame = nullptr;
  wxLocale* locale = nullptr;
  int language = wxLANGUAGE_ENGLISH;

 private:
  pvGuardedFlag interruptRequested;
  pvGuardedFlag interruptible;
  pvGuardedFlag modified;
  pvGuardedFlag fileSelected;
  pvScreenSaver screenSaver;
};

/// The application object; valid between start-up and exit on the GUI thread.
pvApp& wxGetApp();

/// The command-line arguments as the process received them, decoded as
/// UTF-8 where valid (file names on our systems) and in the locale's
/// encoding otherwise. Set by main() before the toolkit starts.
void pvSetRawArguments(int argc, char** argv);
wxArrayString pvGetRawArguments();

#endif
