#include "app/pvApp.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/fs_filter.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/stopwatch.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <signal.h>
#include <sys/stat.h>
#include <algorithm>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/pvCatalogueLoader.h"
#include "app/pvCommandLine.h"
#include "app/pvDesktopRegistry.h"
#include "app/pvFirstPicture.h"
#include "app/pvLogGui.h"
#include "app/pvShellDialogs.h"
#include "engine/pvDecodeFailureNotice.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvImageEngine.h"
#include "engine/pvLoadThread.h"
#include "engine/pvPathBytes.h"
#include "engine/pvTrace.h"
#include "engine/pvTranslation.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "frame/pvMenuLabel.h"
#include "frame/pvWindowPlacement.h"
#include "frame/pvWindowState.h"
#include "view/pvSingleScrolled.h"
#include "webalbum/pvPicasaWeb.h"
#include "webalbum/pvWebAlbumSettings.h"

namespace {

// How long the rest of the window waits for the first picture to be painted.
constexpr long kFirstPaintWaitMs = 1000;

// Handles the window's events until `done` holds or `limitMs` have passed.
// The loop sleeps a millisecond a turn, so a start does not spin a core.
template <typename Done>
void HandleEventsUntil(Done done, long limitMs) {
  wxStopWatch waiting;
  while (!done() && waiting.Time() < limitMs) {
    wxSafeYield(nullptr, true);
    wxMilliSleep(1);
  }
}

std::vector<wxString>& RawArguments() {
  static std::vector<wxString> args;
  return args;
}

// The modal dialogs open at this moment, innermost last. A dialog may be
// announced twice when one ShowModal calls another.
std::vector<wxDialog*>& OpenModalDialogs() {
  static std::vector<wxDialog*> dialogs;
  return dialogs;
}

class ModalDialogTracker : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override {
    OpenModalDialogs().push_back(dialog);
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    std::vector<wxDialog*>& open = OpenModalDialogs();
    auto it = std::find(open.rbegin(), open.rend(), dialog);
    if (it != open.rend()) open.erase(std::next(it).base());
  }
};

ModalDialogTracker* gModalDialogTracker = nullptr;

// Answers the innermost open modal dialog with Cancel; the caller repeats
// until none is left. Only the innermost may be ended: ending an outer one
// quits the loop that runs, the inner one's, and the outer one then runs on
// without being modal any more, which nothing could end. The toolkit's own
// message boxes run GTK's dialog loop, which only a response ends.
void EndModalDialogs() {
  std::vector<wxDialog*>& open = OpenModalDialogs();
  if (open.empty()) return;
  wxDialog* dialog = open.back();
  if (dialog->IsModal()) {
    dialog->EndModal(wxID_CANCEL);
  } else if (GtkWidget* widget = dialog->GetHandle(); widget && GTK_IS_DIALOG(widget)) {
    gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
  }
}

// Closes the main window once no modal dialog runs and the main loop does:
// destroying the window under a dialog's loop, or before start-up has
// finished, would pull it from under the code that waits for the dialog.
bool gClosingOnSignal = false;

gboolean CloseWhenNoDialogRuns(gpointer) {
  if (!wxTheApp) return G_SOURCE_REMOVE;
  if (!OpenModalDialogs().empty()) {
    EndModalDialogs();
    return G_SOURCE_CONTINUE;
  }
  if (!wxTheApp->IsMainLoopRunning()) return G_SOURCE_CONTINUE;
  gClosingOnSignal = false;
  if (wxWindow* top = wxTheApp->GetTopWindow())
    top->Close(false);
  else
    wxTheApp->ExitMainLoop();
  // The close may leave work for idle time (deferred destruction); nothing
  // else would wake the loop up to do it.
  wxWakeUpIdle();
  return G_SOURCE_REMOVE;
}

// A desktop logout or `kill` sends SIGTERM: answer any open dialog with
// Cancel, then close the main window the same way its close button does, so
// settings are written and threads end. GLib delivers the signal inside its
// main loop, so this may touch windows.
gboolean CloseOnSignal(gpointer) {
  if (!gClosingOnSignal) {
    gClosingOnSignal = true;
    EndModalDialogs();
    g_timeout_add(20, CloseWhenNoDialogRuns, nullptr);
  }
  wxWakeUpIdle();
  return G_SOURCE_CONTINUE;
}

// GLib's own handlers for SIGTERM and SIGINT, which wake its main loop.
struct sigaction gGlibSignalActions[2];

// The GUI thread may be waiting for a decoder when the signal comes, and
// GLib only runs CloseOnSignal once that wait is over: end the wait first,
// here, then let GLib's handler do its part.
void InterruptDecodesThenWakeGlib(int number, siginfo_t* info, void* context) {
  pvDecoderPool::InterruptForGood();
  const struct sigaction& glib = gGlibSignalActions[number == SIGTERM ? 0 : 1];
  if (glib.sa_flags & SA_SIGINFO) {
    if (glib.sa_sigaction) glib.sa_sigaction(number, info, context);
  } else if (glib.sa_handler != SIG_DFL && glib.sa_handler != SIG_IGN && glib.sa_handler) {
    glib.sa_handler(number);
  }
}

void ChainSignal(int number, struct sigaction* glib) {
  struct sigaction ours {};
  ours.sa_sigaction = InterruptDecodesThenWakeGlib;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  sigaction(number, &ours, glib);
}

// Runs `fn` on the GUI thread: at once when already there, else queued.
template <typename Fn>
void OnGuiThread(Fn fn) {
  if (wxThread::IsMain())
    fn();
  else if (wxTheApp)
    wxTheApp->CallAfter(fn);
}

// The X11 id of a window, for desktop tools that name windows by it; 0 on
// other display servers or before the window is realised.
unsigned long NativeWindowId(wxWindow* window) {
#ifdef GDK_WINDOWING_X11
  if (!window) return 0;
  GtkWidget* widget = window->GetHandle();
  GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
  if (gdkWindow && GDK_IS_X11_WINDOW(gdkWindow)) return GDK_WINDOW_XID(gdkWindow);
#else
  (void)window;
#endif
  return 0;
}

pvFirstPicture& FirstPicture() {
  static pvFirstPicture first;
  return first;
}

const char* StateName(int initState) {
  switch (initState) {
    case pvCommandLine::HIDE:
      return "hide";
    case pvCommandLine::FULL:
      return "full";
    case pvCommandLine::ICON:
      return "icon";
    default:
      return "show";
  }
}

// The picture file the first command locates, when it names one; an
// archive is no picture to decode ahead.
wxString FirstLocatedFile(const wxArrayString& commands) {
  if (commands.empty()) return wxString();
  const wxArrayString tokens = pvCommandLine::SplitCommand(commands[0]);
  if (tokens.size() < 2 || tokens[0] != "locate" || !IsSupportedFile(tokens[1])) return wxString();
  struct stat info;
  if (::stat(pvPathBytes(tokens[1]).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return wxString();
  return tokens[1];
}

// What the view asks the cache for when it shows a picture.
pvFirstRequest FirstRequestOf(const pvSettings& settings, pvFrame* frame) {
  pvFirstRequest request;
  if (!settings.loadCompletely && frame && frame->pictureView) {
    const wxSize size = frame->pictureView->DecodeTarget();
    request.width = size.GetWidth();
    request.height = size.GetHeight();
  }
  request.rotation = settings.fixedRotation ? settings.rotation : 0;
  return request;
}

}  // namespace

void pvSetRawArguments(int argc, char** argv) {
  RawArguments().clear();
  for (int i = 0; i < argc; ++i) {
    RawArguments().push_back(pvPathFromBytes(argv[i], std::strlen(argv[i])));
  }
}

wxArrayString pvGetRawArguments() {
  wxArrayString out;
  for (const wxString& a : RawArguments()) out.push_back(a);
  return out;
}

pvApp& wxGetApp() { return *static_cast<pvApp*>(wxApp::GetInstance()); }

pvApp::pvApp() {
  SetAppName("pictova");
  ResetSettings(&settings);
}

pvApp::~pvApp() { delete locale; }

void pvApp::InitCore(const wxString& argv0) {
  frame = nullptr;
  initState = 0;
  InitImageLibrary();
  wxFileSystem::AddHandler(new wxArchiveFSHandler);
  wxFileSystem::AddHandler(new wxFilterFSHandler);

  // Started through PATH, the first argument names no folder at all.
  wxFileName exe(argv0.Contains("/") ? argv0 : wxStandardPaths::Get().GetExecutablePath());
  exe.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  programDir = exe.GetPath(wxPATH_GET_VOLUME);
  quotedExe = wxString::Format("\"%s\"", exe.GetFullPath());
  openCommand = wxString::Format("\"%s\" \"%%1\"", exe.GetFullPath());
  defaultProgIds = pvShellIntegration::DefaultProgIds();
}

void pvApp::ExitCore() { ShutdownImageLibrary(); }

bool pvApp::ParseCommandLine(const wxArrayString& args) {
  pvCommandLine parser;
  if (!parser.Parse(args)) return false;
  initState = parser.GetInitState();
  commands = parser.GetCommands();
  return true;
}

namespace {
std::atomic<bool> gEndedByCommand{false};
}  // namespace

bool pvApp::EndedByCommand() { return gEndedByCommand.load(); }

wxAppTraits* pvApp::CreateTraits() { return pvLogGui::CreateTraits(); }

bool pvApp::Initialize(int& argc, wxChar** argv) {
  // Opening the display, GTK loads the OpenGL driver to choose visuals:
  // 100 ms and more of every start, and nothing here draws with OpenGL. The
  // choice is read once, here; programs started later from this one must
  // not inherit it, and a choice the user made stands.
  const char* before = std::getenv("GDK_GL");
  const bool chosen = before && *before;
  const std::string kept = before ? before : "";
  if (!chosen) ::setenv("GDK_GL", "disable", 1);
  const bool started = wxApp::Initialize(argc, argv);
  pvTrace("[main] Initialize: toolkit ready");
  if (!chosen) {
    if (before)
      ::setenv("GDK_GL", kept.c_str(), 1);
    else
      ::unsetenv("GDK_GL");
  }
  return started;
}

bool pvApp::OnInit() {
  pvUsePathBytesForFileNames();
  pvLogGui::Install();
  wxArrayString args = pvGetRawArguments();
  if (args.empty())
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  InitCore(args.empty() ? wxString() : args[0]);
  pvTrace("[main] OnInit: core ready");
  InstallImageMessageHandler();
  if (!args.empty()) args.RemoveAt(0);

  if (!ParseCommandLine(args)) {
    ShowUsage();
    ExitCore();
    return false;
  }

  // A SIGTERM while the window is still being built closes it once the main
  // loop runs (CloseWhenNoDialogRuns waits for that) instead of killing the
  // program with its settings unwritten.
  g_unix_signal_add(SIGTERM, CloseOnSignal, nullptr);
  g_unix_signal_add(SIGINT, CloseOnSignal, nullptr);
  ChainSignal(SIGTERM, &gGlibSignalActions[0]);
  ChainSignal(SIGINT, &gGlibSignalActions[1]);

  // Started before anything else, so that it runs while the window is built.
  const wxString firstPicture = FirstLocatedFile(commands);
  if (!firstPicture.empty()) FirstPicture().Start(firstPicture, StateName(initState));
  pvTrace("[main] OnInit: first picture started");

  loaderStopRequest = false;
  quitting = false;
  executingCommand = false;
  viewReady = true;
  exploreRequests.clear();
  SetInterruptRequested(false);
  SetInterruptible(false);

  pvTrace("[main] OnInit: image library ready");
  SetLanguage(programDir, wxLANGUAGE_DEFAULT);
  configPresent = InitSettings(&settings, programDir);
  // The web album client reads its servers and limits from the settings.
  PicasaWebSetConfig(PicasaWebConfigFromSettings(settings));
  pvTrace("[main] OnInit: language and settings ready");

  // With a picture to show in the ordinary window, the picture comes first:
  // the trees, the tool icons and the task managers are built once it is on
  // the screen, before any other command runs.
  const bool pictureFirst =
      initState == pvCommandLine::SHOW && !firstPicture.empty() && IsSupportedFile(firstPicture);
  frame = new pvFrame(pictureFirst);
  pvTrace("[main] OnInit: main window built");
  // Where and how large it was when the program last ended. A window that
  // starts in full screen is placed when it leaves it. On an X server
  // without a window manager the toolkit's own full screen would keep the
  // position as an offset and show the picture shifted.
  pvApplyWindowGeometry(frame, settings, initState != pvCommandLine::FULL);
  pvKeepWindowGeometry(frame, &settings);
  SetTopWindow(frame);
  // Before the window's own close handler takes anything away.
  frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    if (frame && event.GetEventObject() == frame) pvCaptureWindowState(*frame, &settings);
    event.Skip();
  });
  // The toolkit destroys the window at the end of the run; the flags must
  // not reach it afterwards.
  frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == frame) frame = nullptr;
    event.Skip();
  });
  frame->UpdateMenuStates();

  switch (initState) {
    case pvCommandLine::HIDE:
      break;
    case pvCommandLine::FULL:
      // The window appears in full screen only; leaving full screen shows
      // it normally (the view takes care of that).
      if (frame->pictureView) frame->pictureView->SetFullScreen(true);
      break;
    case pvCommandLine::ICON:
      frame->Action(pvID_MINIMIZE);
      break;
    default:
      pvApplyWindowPanels(frame, settings);
      frame->Show();
      break;
  }
  if (frame->pictureView) frame->pictureView->SetFocus();

  loadThread = new pvLoadThread(frame, this);
  if (!loadThread->Start(30)) {
    delete loadThread;
    loadThread = nullptr;
    wxMessageBox(_("failed to create thread"), _("Message"), wxOK);
  }

  if (!gModalDialogTracker) {
    gModalDialogTracker = new ModalDialogTracker;
    gModalDialogTracker->Register();
  }
  wxSafeYield(nullptr, true);
  if (!firstPicture.empty()) {
    // A window manager maps the window only through events: while the first
    // decode takes long (a decoder that hangs), they go on being handled, so
    // the window still comes up, empty, for as long as the decode may take.
    HandleEventsUntil(
        [this] { return quitting || FirstPicture().WaitFinished(std::chrono::milliseconds(5)); },
        long(pvDecoderPool::Get().GetMainThreadTimeLimit().count()));
  }
  if (!firstPicture.empty() && loadThread && frame && frame->pictureView) {
    const pvFirstRequest asked = FirstRequestOf(settings, frame);
    if (FIBITMAP* decoded = FirstPicture().Take(firstPicture, asked))
      loadThread->Seed(firstPicture, false, asked.width, asked.height, asked.rotation, decoded);
  }
  // The first command locates the picture decoded ahead; a picture file
  // needs no tree to be shown.
  size_t next = 0;
  if (pictureFirst && frame) {
    ExecuteCommand(commands[next++]);
    // A window manager frames and maps a new window a little after it is
    // shown, and only then can it be painted; the trees wait for that paint
    // as long as a start may take, not for a picture that is not shown.
    HandleEventsUntil(
        [this] {
          return quitting || !frame || !frame->pictureView || !frame->pictureView->GetBitmap() ||
                 frame->pictureView->HasPainted();
        },
        kFirstPaintWaitMs);
  }
  if (frame && !quitting) frame->FinishBuilding();
  // The folder tree opens where the last run left it, or at the favourite
  // folder (the first time, or when that folder is gone), unless the command
  // line places it.
  bool placed = false;
  for (const wxString& command : commands) placed = placed || command.StartsWith("locate");
  if (frame && !quitting && !placed && frame->dirCtrl) {
    const wxString folder = StartFolder(settings);
    pvTrace("[main] OnInit: folder tree opens at " + folder);
    // As locating it would: the tree shows it and the view its first picture.
    if (!folder.empty() && wxFileName::DirExists(folder)) frame->Action(pvID_LOCATE, folder);
  }
  while (next < commands.size() && !quitting) ExecuteCommand(commands[next++]);
  if (quitting) {
    // The toolkit skips OnExit when start-up fails; end what runs here.
    // Settings are not written on this road.
    if (frame) frame->Destroy();
    frame = nullptr;
    StopLoadThread();
    ExitCore();
    delete gModalDialogTracker;
    gModalDialogTracker = nullptr;
    gEndedByCommand = true;
    pvLogGui::Retire();
    return false;
  }
  if (!firstPicture.empty() && frame && frame->pictureView &&
      frame->pictureView->GetLocation() == firstPicture)
    FirstPicture().Remember(StateName(initState), FirstRequestOf(settings, frame));
  return true;
}

int pvApp::OnExit() {
  // A show that ran to the close never saw its end: the screen saver is
  // given back here (and sent before the program ends, see ~pvScreenSaver).
  screenSaver.Suspend(false, 0);
  if (SavesSettingsAtExit(settings, configPresent)) SaveSettings(settings);
  StopLoadThread();
  // Nothing may show a message once the application is going.
  pvSetImageMessageHandler(nullptr);
  pvSetDecodeFailureHandler(nullptr);
  ExitCore();
  delete wxConfigBase::Set(nullptr);
  delete gModalDialogTracker;
  gModalDialogTracker = nullptr;
  // The toolkit's clean-up closes the display before it would show what is
  // still to be shown; from here on messages go to stderr.
  pvLogGui::Retire();
  return 0;
}

bool pvApp::ExecuteCommand(const wxString& command) {
  executingCommand = true;
  const wxArrayString tokens = pvCommandLine::SplitCommand(command);
  bool result = false;
  const wxString keyword = tokens.empty() ? wxString() : tokens[0];
  if (keyword == "locate") {
    if (tokens.size() >= 2 && frame) result = frame->Action(pvID_LOCATE, tokens[1], wxString());
  } else if (keyword == "slideshow") {
    const pvSlideShowRequest request = pvParseSlideShowCommand(tokens);
    // For this run only: the saved interval and repeat stay as they are.
    OverrideSlideShowForRun(&settings, request.hasInterval, request.interval, request.once);
    if (frame) {
      for (const wxString& folder : request.folders) frame->slideShowFolders.push_back(folder);
      result = frame->Action(pvID_SLIDE_SHOW);
    }
  } else if (keyword == "reg" || keyword == "unreg") {
    wxArrayString supported;
    GetSupportedExtensions(supported, false);
    pvDesktopRegistry registry = pvDesktopRegistry::FromEnvironment();
    pvShellIntegration shell = pvMakeShellIntegration(registry);
    const wxArrayString chosen = pvChooseExtensions(tokens, supported);
    if (keyword == "reg")
      shell.Register(chosen);
    else
      shell.Unregister(chosen, supported);
    result = true;
    quitting = true;
  } else if (keyword == "rescale") {
    quitting = true;
  }
  executingCommand = false;
  return result;
}

bool pvApp::ReloadOriginal(const wxString& caption) {
  pvSingleScrolled* view = frame ? frame->pictureView : nullptr;
  if (!view || view->GetLocation().empty()) return false;
  bool reload = false;
  if (!caption.empty() && IsModified()) {
    reload = wxMessageBox(_("Current file has been modified,\nreload original file now?"),
                          StripMenuLabel(caption), wxYES_NO | wxICON_QUESTION) == wxYES;
  }
  if (!reload) {
    // Only a reduced decode of an unedited picture is worth reloading.
    const wxSize original = view->GetBitmap() ? GetOriginalJpegSize(view->GetBitmap()) : wxSize();
    reload = !IsModified() && !settings.loadCompletely &&
             (original.GetWidth() != 0 || original.GetHeight() != 0);
  }
  if (!reload) return false;
  settings.loadCompletely = true;
  const bool shown = view->ShowPicture(view->GetLocation(), view->IsInArchive(), true);
  settings.loadCompletely = false;
  return shown;
}

void pvApp::StopLoadThread() {
  if (!loadThread) return;
  // The loader finishes its decode before it ends; a decoder that never
  // answers must not hold the program's end.
  pvDecoderPool::Get().InterruptWaits();
  loadThread->Stop();
  loadThread = nullptr;
}

void pvApp::ShowUsage() {
  // Asked for from a terminal, the answer belongs there too.
  const wxString usage = pvCommandLine::UsageText();
  fprintf(stdout, "%s\n", static_cast<const char*>(usage.utf8_str()));
  fflush(stdout);
  wxMessageBox(usage, "Pictova", wxOK | wxICON_INFORMATION);
}

namespace {

// A locale for `language` whose catalogues come from `catalogueDir`; the
// English locale when `language` is null.
wxLocale* NewLocale(const wxLanguageInfo* info, const wxString& catalogueDir) {
  auto* locale = new wxLocale;
  const int language = info ? info->Language : int(wxLANGUAGE_ENGLISH);
  // The system's own language is set up from the environment as it stands;
  // naming it instead makes the toolkit try every variant of its name until
  // one is installed, which costs half a second at start-up. The toolkit
  // may not have the C library's locale for it at all: the texts are ours
  // and still switch, so the result of Init does not matter.
  const bool systemLanguage = info && language == wxLocale::GetSystemLanguage();
  // The toolkit's own catalogue has nothing to say in English, and looking
  // for it lists every folder that might hold one.
  const bool english = !info || info->CanonicalName.BeforeFirst('_') == "en";
  locale->Init(systemLanguage ? int(wxLANGUAGE_DEFAULT) : language,
               english ? 0 : wxLOCALE_LOAD_DEFAULT);
  if (wxTranslations* translations = wxTranslations::Get()) {
    translations->SetLoader(new pvCatalogueLoader(catalogueDir));
    // Ask for exactly this language, whatever the environment prefers.
    translations->SetLanguage(info ? info->CanonicalName : wxString("en"));
  }
  locale->AddCatalogLookupPathPrefix(catalogueDir);
  return locale;
}

}  // namespace

bool pvApp::SetLanguage(const wxString& catalogueDir, int wanted) {
  // A system without the locale installed makes wxLocale complain in a
  // dialog; the catalogue still loads, so keep it quiet.
  wxLogNull quiet;
  if (wanted == wxLANGUAGE_DEFAULT) wanted = wxLocale::GetSystemLanguage();
  const wxLanguageInfo* info =
      wanted == wxLANGUAGE_UNKNOWN ? nullptr : wxLocale::GetLanguageInfo(wanted);

  bool found = false;
  // Worker threads translate too (the loader's messages about pictures):
  // the catalogues are replaced while none of them reads.
  pvReplaceTranslations([&] {
    delete locale;
    locale = nullptr;
    if (info) {
      locale = NewLocale(info, catalogueDir);
      const wxString canonical = info->CanonicalName;
      // The program's own texts are English: English needs no catalogue, and
      // a regional English one without its catalogue still reads right.
      const bool english = canonical.BeforeFirst('_') == "en";
      if (wanted != wxLANGUAGE_ENGLISH) {
        found = locale->AddCatalog("pictova_" + canonical);
        if (!found && canonical.Contains("_"))
          found = locale->AddCatalog("pictova_" + canonical.BeforeFirst('_'));
      }
      found = found || english;
      if (!found) {
        delete locale;
        locale = nullptr;
      }
    }
    if (!locale) locale = NewLocale(nullptr, catalogueDir);
  });
  language = found ? wanted : int(wxLANGUAGE_ENGLISH);
  pvTrace(wxString::Format("[main] SetLanguage: %s %s",
                           info ? info->CanonicalName : wxString("unknown"),
                           found ? "in force" : "no catalogue, English"));
  if (frame) frame->RebuildTexts();
  return found;
}

void pvApp::ShowImageMessage(const wxString& text, bool statusOnly) {
  if (statusOnly) {
    if (frame) frame->SetStatusText(text, 0);
    return;
  }
  wxMessageBox(text, _("Message"), wxOK, frame);
  // The message stops the slide show or thumbnail run it arose in. With none
  // running there is nothing to stop, and a request left standing would end
  // the next one at its first look ("Interrupted by user.").
  if (!IsInterruptible()) return;
  if (SetInterruptRequested(true) && frame) frame->EnableCommand(pvID_INTERRUPT, false);
}

void pvApp::InstallImageMessageHandler() {
  pvSetImageMessageHandler(
      [this](const wxString& text, bool statusOnly) { ShowImageMessage(text, statusOnly); });
  // Failures arrive on whichever thread decoded (often the loader); the text
  // must not be lost when no window is there yet, nor touch one from there.
  pvSetDecodeFailureHandler([this](const wxString& location) {
    if (!wxTheApp) return;
    wxTheApp->CallAfter([this, location] {
      if (frame && frame->GetStatusBar() && !quitting)
        frame->SetStatusText(pvDecodeFailureText(location), 0);
    });
  });
}

bool pvApp::SetInterruptRequested(bool on) {
  return interruptRequested.Set(on, [](bool) { return true; });
}

bool pvApp::SetInterruptible(bool on) {
  return interruptible.Set(on, [this](bool value) {
    OnGuiThread([this, value] {
      if (frame && frame->IsShown()) frame->EnableCommand(pvID_INTERRUPT, value);
      screenSaver.Suspend(value, NativeWindowId(frame));
    });
    return true;
  });
}

bool pvApp::SetModified(bool on) {
  return modified.Set(on, [this](bool value) {
    if (!frame || frame->archiveShown) return false;
    OnGuiThread([this, value] {
      if (frame) frame->EnableCommand(pvID_SAVE, value);
    });
    return true;
  });
}

bool pvApp::SetFileSelected(bool on) {
  return fileSelected.Set(on, [this](bool value) {
    if (!frame || frame->archiveShown) return false;
    OnGuiThread([this, value] {
      if (frame) frame->EnableCommand(pvID_SAVE_AS, value);
    });
    return true;
  });
}
