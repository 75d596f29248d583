// The file commands and saving on the real main window, on real files:
// the desktop's clipboard (read and written by xclip, another program),
// the trash, collisions, refusals and confirmations.

#include <wx/dir.h>
#include <wx/dirctrl.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/treectrl.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "browse/pvGenericDirCtrl.h"
#include "dialogs/pvDialogExpectations.h"
#include "engine/pvFreeImage.h"
#include "engine/pvPathBytes.h"
#include "frame/pvClipboardFiles.h"
#include "pvFrameCommandsTestSupport.h"
#include "support/pvFixtures.h"

// Drives the main window's cut, copy, paste, delete, move and save commands on real files, then
// compares the disk, the folder tree and the status line with what each command promises. A
// typical test creates its files, selects or shows one, runs a command through SendMenu or Action,
// and checks the result. Modal dialogs are answered by expectations wrapped around the call that
// opens them, in the order they appear. The clipboard is live: this process serves what it has cut
// or copied from its event loop, so outside readers run on a worker thread, while content from
// outside belongs to a spawned xclip that must stay alive during the paste.
extern char** environ;

namespace {

// Uses lstat, so a symbolic link counts as existing even if its target is gone. Any lstat error,
// not just a missing file, reads as false.
bool Exists(const wxString& path) {
  struct stat st;
  return lstat(pvPathBytes(path).c_str(), &st) == 0;
}

bool HaveXclip() { return system("command -v xclip >/dev/null 2>&1") == 0; }

// Runs `command` through the shell on another thread while this one keeps
// the window answering (the clipboard is served from here); its output.
std::string RunWhilePumping(const std::string& command) {
  std::string out;
  // Atomic because the worker sets it while this thread polls it. The output string has no such
  // guard and must not be read before the join.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
      pclose(pipe);
    }
    // Set after the pipe is closed, and also when popen fails, so the wait below ends at once in
    // that case and the caller gets an empty string.
    done = true;
  });
  // Callers put "timeout 10" into their command, so the worker ends within these 15 seconds. Past
  // that, join would block with no events handled, and a reader waiting for this window's
  // clipboard would get no answer.
  pvWaitUntil([&] { return done.load(); }, 15000);
  worker.join();
  return out;
}

// Another program that owns the clipboard with `bytes` as `type` until the
// object goes.
class pvClipboardOwner {
 public:
  // The bytes go through a scratch file because xclip takes its content from the file named after
  // -i. With -quiet xclip stays in the foreground instead of forking away, so the pid kept here is
  // the process that owns the clipboard and the destructor can end it.
  pvClipboardOwner(const std::string& type, const std::string& bytes, const wxString& scratch) {
    const std::string file = pvPathBytes(scratch);
    pvWriteFile(scratch, bytes);
    const char* argv[] = {"xclip",      "-quiet", "-selection", "clipboard", "-t",
                          type.c_str(), "-i",     file.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Sends the child's standard error to /dev/null, since xclip prints progress there when it
    // runs in the foreground.
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp reports failure by its return value and may leave pid undefined, so it is put
    // back to 0, which the destructor takes as nothing to stop.
    if (posix_spawnp(&pid, "xclip", &quiet, nullptr, const_cast<char**>(argv), environ) != 0)
      pid = 0;
    posix_spawn_file_actions_destroy(&quiet);
    // The spawn returns before xclip has claimed the clipboard. The pause gives it time, and this
    // window goes on handling events meanwhile.
    pvPumpEvents(400);
  }
  ~pvClipboardOwner() {
    // Without this check a pid of 0 would make kill signal the test's own process group.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Waits for the child to exit, so that no zombie stays behind and the next owner does not
    // overlap with this one.
    waitpid(pid, nullptr, 0);
  }

 private:
  pid_t pid = 0;
};

// Lets a unique_ptr release a FreeImage bitmap, so that a failed assertion, which returns early,
// does not leak it.
struct FreeBitmap {
  void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};

}  // namespace

// Fixture for the tests below. Select and Listed both work on the folder tree in frame->dirCtrl,
// which is why the filesystem panel is switched on for each test.
class pvFrameFileOpsTest : public pvFrameCommandsTest {
 protected:
  void SetUp() override {
    pvFrameCommandsTest::SetUp();
    ShowFrame();
    frame->SetFilesystemPanel(true);
  }
  void Select(const wxString& path) {
    // Tests create their files after SetUp has turned the panel on, so the tree is reloaded before
    // the path is looked up in it.
    frame->ReloadTreeAt(path, false);
    ASSERT_TRUE(frame->dirCtrl->ExpandPath(path));
    pvPumpEvents(20);
    // Confirms that the selection really landed on the path, because the commands that follow act
    // on it. A failed assertion here leaves Select but not the calling test.
    ASSERT_EQ(pvUtf8(path), pvUtf8(frame->dirCtrl->GetPath()));
  }
  // Needs XDG_DATA_HOME to be set. Below this folder the desktop's trash keeps the items in
  // "files" and a .trashinfo record for each in "info".
  wxString Trash() const { return wxString::FromUTF8(getenv("XDG_DATA_HOME")) + "/Trash"; }
  // What the folder tree lists under `folder`, in its order; "not listed"
  // when it has not read the folder.
  std::vector<std::string> Listed(const wxString& folder) {
    // Walks down from the root with an explicit stack and follows just the branches that lead to
    // the wanted folder, so unrelated open folders are not searched.
    wxTreeCtrl* tree = frame->dirCtrl->GetTreeCtrl();
    std::vector<wxTreeItemId> stack{tree->GetRootItem()};
    while (!stack.empty()) {
      const wxTreeItemId item = stack.back();
      stack.pop_back();
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
           child = tree->GetNextChild(item, cookie)) {
        auto* data = dynamic_cast<wxDirItemData*>(tree->GetItemData(child));
        // Skips files and folders whose content has not been read. This keeps an unread folder,
        // "not listed", apart from one that was read and is empty, which gives an empty list.
        if (!data || !data->m_isDir || !data->m_isExpanded) continue;
        if (data->m_path == folder) {
          std::vector<std::string> labels;
          wxTreeItemIdValue inner;
          for (wxTreeItemId entry = tree->GetFirstChild(child, inner); entry.IsOk();
               entry = tree->GetNextChild(child, inner))
            labels.push_back(pvUtf8(tree->GetItemText(entry)));
          return labels;
        }
        // The slash is added so that whole path components are compared: "/t/to" becomes "/t/to/"
        // and does not match "/t/to2". The root already ends in a slash and is used as it is.
        if (folder.StartsWith(data->m_path.EndsWith("/") ? data->m_path : data->m_path + "/"))
          stack.push_back(child);
      }
    }
    return {"not listed"};
  }
  using Labels = std::vector<std::string>;
};

// The source folder is listed before the cut, so an entry for x.png that outlived the move would
// show up in the second listing.
TEST_F(pvFrameFileOpsTest, CutAndPasteIntoAnotherFolderLeavesNoGhostInTheSource) {
  const wxString from = dir.MakeDir("from"), to = dir.MakeDir("to");
  ASSERT_TRUE(pvWritePicture(from + "/x.png", 20, 10));
  ASSERT_TRUE(pvWritePicture(from + "/y.png", 30, 10));
  // As a user does it: the picture, Ctrl+X, the other folder, Ctrl+V.
  Select(from + "/x.png");
  ASSERT_EQ((Labels{"x.png", "y.png"}), Listed(from));
  SendMenu(pvID_CUT_FILE);
  Select(to);
  SendMenu(pvID_PASTE_FILE);
  EXPECT_EQ("File has been moved: " + pvUtf8(to + "/x.png"), Status());
  ASSERT_FALSE(Exists(from + "/x.png"));
  EXPECT_EQ(Labels{"y.png"}, Listed(from)) << "the source folder lists the moved file no more";
  EXPECT_EQ(Labels{"x.png"}, Listed(to));
  EXPECT_EQ(pvUtf8(to + "/x.png"), pvUtf8(frame->dirCtrl->GetPath()));

  // What the source folder lists opens: the file that stayed.
  ASSERT_TRUE(frame->dirCtrl->ExpandPath(from + "/y.png"));
  // The picture is opened through the event loop, so its location is waited for rather than read
  // at once.
  EXPECT_TRUE(pvWaitUntil([&] { return frame->pictureView->GetLocation() == from + "/y.png"; }));
}

TEST_F(pvFrameFileOpsTest, AFolderMovedAwayTakesWhatWasOpenBelowItAndTheRestStaysOpen) {
  const wxString from = dir.MakeDir("from"), to = dir.MakeDir("to");
  const wxString sub = dir.MakeDir("from/sub"), kept = dir.MakeDir("from/kept");
  ASSERT_TRUE(pvWritePicture(sub + "/p.png", 20, 10));
  ASSERT_TRUE(pvWritePicture(kept + "/k.png", 20, 10));
  // The first two selections open both subfolders in the tree. The last one moves the selection
  // from the picture to its folder, so that the folder is what gets cut.
  Select(kept + "/k.png");
  Select(sub + "/p.png");
  Select(sub);
  SendMenu(pvID_CUT_FILE);
  Select(to);
  SendMenu(pvID_PASTE_FILE);
  ASSERT_TRUE(wxFileName::DirExists(to + "/sub"));
  EXPECT_EQ(Labels{"kept"}, Listed(from));
  EXPECT_EQ(Labels{"k.png"}, Listed(kept)) << "an open folder beside it stays open";
  EXPECT_EQ(Labels{"sub"}, Listed(to));
  // The old path must be gone from the tree altogether. An empty list here would mean that a node
  // for the moved folder was still there.
  EXPECT_EQ(Labels{"not listed"}, Listed(sub));
  Select(to + "/sub/p.png");
  EXPECT_EQ(Labels{"p.png"}, Listed(to + "/sub"));
}

TEST_F(pvFrameFileOpsTest, MoveToAndCopyToListTheFileInTheDestinationTheTreeShows) {
  const wxString a = dir.Join("a.png"), b = dir.Join("b.png"), to = dir.MakeDir("to");
  for (const wxString& p : {a, b}) ASSERT_TRUE(pvWritePicture(p, 20, 10));
  ASSERT_TRUE(pvWritePicture(to + "/t.png", 20, 10));
  // Selecting t.png opens the destination in the tree, so there is a listing to bring up to date.
  // Selecting a.png afterwards makes it the file the commands act on.
  Select(to + "/t.png");
  Select(a);
  const auto choose = [&](wxDirDialog* dialog) {
    dialog->SetPath(to);
    return wxID_OK;
  };
  wxTEST_DIALOG(frame->Action(pvID_COPY_FILE_TO), pvExpectDialog<wxDirDialog>(choose));
  EXPECT_EQ((Labels{"a.png", "t.png"}), Listed(to));
  EXPECT_EQ(pvUtf8(a), pvUtf8(frame->dirCtrl->GetPath())) << "a copy stays where it was";
  wxTEST_DIALOG(frame->Action(pvID_MOVE_FILE_TO), pvExpectDialog<wxDirDialog>(choose));
  // The copy already took the name a.png, so the moved original arrives as "a (2).png". It sorts
  // first because a space comes before a dot.
  EXPECT_EQ((Labels{"a (2).png", "a.png", "t.png"}), Listed(to));
  EXPECT_EQ((Labels{"to", "b.png"}), Listed(dir.Path()));
}

TEST_F(pvFrameFileOpsTest, DeletingTheLastFileOfAnOpenFolderEmptiesItsListing) {
  const wxString inner = dir.MakeDir("inner");
  ASSERT_TRUE(pvWritePicture(inner + "/only.png", 20, 10));
  Select(inner + "/only.png");
  SendMenu(pvID_DELETE_FILE);
  ASSERT_FALSE(Exists(inner + "/only.png"));
  // An empty list, not "not listed": the folder stays open in the tree with nothing in it. With no
  // file left to select, the selection falls back to the folder itself.
  EXPECT_EQ(Labels{}, Listed(inner));
  EXPECT_EQ(pvUtf8(inner), pvUtf8(frame->dirCtrl->GetPath()));
}

TEST_F(pvFrameFileOpsTest, CutAndCopySpeakTheDesktopsClipboardFormats) {
  if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed";
  // The space makes the file's URI differ from its plain path, so a format that passed the raw
  // path would not match.
  const wxString photo = dir.Join("a b.png");
  ASSERT_TRUE(pvWritePicture(photo, 20, 10));
  Select(photo);
  ASSERT_TRUE(frame->Action(pvID_COPY_FILE));
  EXPECT_EQ("Copy: " + pvUtf8(photo), Status());
  const std::string uri = pvFileUriFromPath(photo);
  // This format is a verb line followed by the URI, with no newline at the end. The text/uri-list
  // form has no verb and ends its line with CR LF.
  EXPECT_EQ("copy\n" + uri, RunWhilePumping("timeout 10 xclip -o -selection clipboard -t "
                                            "x-special/gnome-copied-files"));
  EXPECT_EQ(uri + "\r\n",
            RunWhilePumping("timeout 10 xclip -o -selection clipboard -t text/uri-list"));

  SendMenu(pvID_CUT_FILE);
  EXPECT_EQ("Cut: " + pvUtf8(photo), Status());
  EXPECT_TRUE(frame->clipboardCut);
  EXPECT_EQ("cut\n" + uri, RunWhilePumping("timeout 10 xclip -o -selection clipboard -t "
                                           "x-special/gnome-copied-files"));
}

TEST_F(pvFrameFileOpsTest, FilesCutOrCopiedInAFileManagerPasteHere) {
  if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed";
  const wxString from = dir.MakeDir("from"), to = dir.MakeDir("to");
  ASSERT_TRUE(pvWritePicture(from + "/x.png", 20, 10));
  ASSERT_TRUE(pvWritePicture(from + "/y.png", 20, 10));
  Select(to);
  {
    // The owner has to outlive the paste, because an X selection's data is handed over by its
    // owner on request. The block ends it right afterwards.
    pvClipboardOwner owner("x-special/gnome-copied-files",
                           "cut\n" + pvFileUriFromPath(from + "/x.png") + "\n", dir.Join("clip"));
    ASSERT_TRUE(frame->Action(pvID_PASTE_FILE));
  }
  EXPECT_TRUE(wxFileName::FileExists(to + "/x.png"));
  EXPECT_FALSE(Exists(from + "/x.png"));
  EXPECT_EQ("File has been moved: " + pvUtf8(to + "/x.png"), Status());
  EXPECT_EQ(pvUtf8(to + "/x.png"), pvUtf8(frame->dirCtrl->GetPath()));
  {
    pvClipboardOwner owner("text/uri-list", pvFileUriFromPath(from + "/y.png") + "\r\n",
                           dir.Join("clip"));
    // By now the selection is to/x.png, a file, so this also shows that a paste onto a file goes
    // into the folder holding it.
    ASSERT_TRUE(frame->Action(pvID_PASTE_FILE));
  }
  EXPECT_TRUE(wxFileName::FileExists(to + "/y.png"));
  EXPECT_TRUE(wxFileName::FileExists(from + "/y.png")) << "a uri-list is a copy";
}

TEST_F(pvFrameFileOpsTest, PasteNumbersCollisionsAndASecondPasteAfterACutFails) {
  const wxString a = dir.Join("a.png"), other = dir.MakeDir("other");
  ASSERT_TRUE(pvWritePicture(a, 20, 10));
  ASSERT_TRUE(pvWritePicture(other + "/a.png", 30, 10));
  // The two a.png files differ in width, 20 against 30, so unchanged bytes later prove that the
  // moved file did not replace this one.
  const std::string otherBytes = pvReadFile(other + "/a.png");
  Select(a);
  ASSERT_TRUE(frame->Action(pvID_COPY_FILE));
  // The selected file is both source and neighbour of the copy, so the copy collides with its own
  // original and gets the number 2.
  ASSERT_TRUE(frame->Action(pvID_PASTE_FILE));
  EXPECT_EQ("File has been copied: " + pvUtf8(dir.Join("a (2).png")), Status());
  EXPECT_EQ(pvReadFile(a), pvReadFile(dir.Join("a (2).png")));
  EXPECT_EQ(pvUtf8(dir.Join("a (2).png")), pvUtf8(frame->dirCtrl->GetPath()));

  Select(a);
  ASSERT_TRUE(frame->Action(pvID_CUT_FILE));
  Select(other);
  // Numbers are chosen by what the destination holds. The "a (2).png" in the first folder does not
  // count, so the file becomes "a (2).png" here and not "a (3).png".
  ASSERT_TRUE(frame->Action(pvID_PASTE_FILE));
  EXPECT_EQ("File has been moved: " + pvUtf8(other + "/a (2).png"), Status());
  EXPECT_EQ(otherBytes, pvReadFile(other + "/a.png"));
  EXPECT_FALSE(Exists(a));

  // The clipboard still names the moved file, which is gone from there.
  Select(other);
  // Action returns true although the move fails: the return value says that the command was
  // handled, and the outcome is in the status line.
  ASSERT_TRUE(frame->Action(pvID_PASTE_FILE));
  // Searching backwards from position 0 can match just at the start, so this tests the beginning
  // of the message and leaves the reason after it open.
  EXPECT_EQ(0u, Status().rfind("Cannot move: " + pvUtf8(other + "/a.png"), 0)) << Status();
  EXPECT_FALSE(Exists(other + "/a (3).png"));
}

TEST_F(pvFrameFileOpsTest, AFolderMovedIntoItselfIsRefusedButCanBeCopiedThere) {
  const wxString tree = dir.MakeDir("tree"), inner = dir.MakeDir("tree/inner");
  ASSERT_TRUE(pvWriteFile(tree + "/f.txt", "F"));
  Select(tree);
  ASSERT_TRUE(frame->Action(pvID_CUT_FILE));
  Select(inner);
  wxString seen;
  wxTEST_DIALOG(frame->Action(pvID_PASTE_FILE),
                pvExpectMessageBox(wxID_OK, "Destination is in source!\n" + inner, "Message"));
  EXPECT_EQ("F", pvReadFile(tree + "/f.txt"));
  EXPECT_FALSE(Exists(inner + "/tree"));

  Select(tree);
  ASSERT_TRUE(frame->Action(pvID_COPY_FILE));
  Select(inner);
  ASSERT_TRUE(frame->Action(pvID_PASTE_FILE));
  EXPECT_EQ("F", pvReadFile(inner + "/tree/f.txt"));
  // The copy is created inside the folder being copied. It must not pick itself up on the way
  // down, or the nesting would go on: tree/inner/tree/inner/tree and so forth.
  EXPECT_FALSE(Exists(inner + "/tree/inner/tree"));
  EXPECT_EQ("File has been copied: " + pvUtf8(inner + "/tree"), Status());
}

TEST_F(pvFrameFileOpsTest, DeleteMovesTheShownPictureToTheTrashAndShowsTheNext) {
  const wxString a = dir.Join("a.png"), b = dir.Join("b.png"), c = dir.Join("c.png");
  for (const wxString& p : {a, b, c}) ASSERT_TRUE(pvWritePicture(p, 20, 10));
  const std::string bytes = pvReadFile(b);
  ShowPicture(b);
  SendMenu(pvID_DELETE_FILE);
  EXPECT_FALSE(Exists(b));
  EXPECT_EQ(bytes, pvReadFile(Trash() + "/files/b.png"));
  EXPECT_TRUE(Exists(Trash() + "/info/b.png.trashinfo"));
  EXPECT_EQ("File has been deleted: " + pvUtf8(b), Status());
  // Of a, b and c, deleting b moves on to c. Deleting c then leaves nothing after it, so the view
  // goes back to a.
  EXPECT_TRUE(pvWaitUntil([&] { return frame->pictureView->GetLocation() == c; }));
  EXPECT_EQ(pvUtf8(c), pvUtf8(frame->dirCtrl->GetPath()));

  // The last picture: the one before it comes next.
  ASSERT_TRUE(frame->Action(pvID_DELETE_FILE));
  EXPECT_TRUE(pvWaitUntil([&] { return frame->pictureView->GetLocation() == a; }));
  EXPECT_TRUE(Exists(Trash() + "/files/c.png"));
}

TEST_F(pvFrameFileOpsTest, DeletingForGoodAsksFirst) {
  const wxString a = dir.Join("a.png"), b = dir.Join("b.png");
  for (const wxString& p : {a, b}) ASSERT_TRUE(pvWritePicture(p, 20, 10));
  Select(a);
  const wxString question = "Do you want to delete " + a + " permanently?\nIt cannot be restored.";
  // Passing false leaves out the trash, hence the question. The first answer, No, must leave the
  // file alone; the second, Yes, removes it.
  wxTEST_DIALOG(frame->DeleteSelected(false), pvExpectMessageBox(wxID_NO, question, "Delete File"));
  EXPECT_TRUE(Exists(a));
  EXPECT_EQ("Operation has been canceled.", Status());
  wxTEST_DIALOG(frame->DeleteSelected(false), pvExpectMessageBox(wxID_YES, question));
  EXPECT_FALSE(Exists(a));
  // Shows that the file was really removed and did not end up in the trash under its own name.
  EXPECT_FALSE(Exists(Trash() + "/files/a.png"));
  EXPECT_EQ("File has been deleted: " + pvUtf8(a), Status());
}

TEST_F(pvFrameFileOpsTest, WithoutATrashDeletingAsksBeforeDeletingForGood) {
  // mkdtemp writes the final name into this array, so it cannot be a string literal. /dev/shm is
  // normally a memory file system of its own, apart from the disk with the user's trash.
  char shmTemplate[] = "/dev/shm/pictova-gui-XXXXXX";
  if (!mkdtemp(shmTemplate)) GTEST_SKIP() << "no /dev/shm";
  const wxString shm = wxString::FromUTF8(shmTemplate), photo = shm + "/p.png";
  ASSERT_TRUE(pvWritePicture(photo, 20, 10));
  Select(photo);
  const wxString question = photo +
                            " cannot be moved to the trash: its disk has none.\nDo you want to "
                            "delete it permanently?";
  wxTEST_DIALOG(frame->Action(pvID_DELETE_FILE), pvExpectMessageBox(wxID_NO, question));
  EXPECT_TRUE(Exists(photo));
  EXPECT_EQ("Operation has been canceled.", Status());
  wxTEST_DIALOG(frame->Action(pvID_DELETE_FILE), pvExpectMessageBox(wxID_YES, question));
  EXPECT_FALSE(Exists(photo));
  // rmdir removes just an empty folder, which this one is once the picture has been deleted.
  rmdir(shmTemplate);
}

TEST_F(pvFrameFileOpsTest, InterruptStopsALongCopyWhileTheWindowKeepsAnswering) {
  const wxString big = dir.MakeDir("big"), to = dir.MakeDir("to");
  // Many small files make the copy long in steps rather than in bytes, so it has many points at
  // which to handle events and notice the interrupt.
  for (int i = 0; i < 3000; ++i)
    ASSERT_TRUE(pvWriteFile(big + wxString::Format("/f%04d.txt", i), std::string(100, 'x')));
  Select(big);
  ASSERT_TRUE(frame->Action(pvID_COPY_FILE));
  Select(to);
  bool answered = false;
  // Runs from the event loop while the copy is under way.
  wxTheApp->CallAfter([&] {
    answered = true;
    EXPECT_TRUE(wxGetApp().IsInterruptible());
    frame->Action(pvID_INTERRUPT);
  });
  // The callback queued above can run before this call returns only if the paste itself handles
  // events. A copy that blocked the window would leave answered false.
  ASSERT_TRUE(frame->Action(pvID_PASTE_FILE));
  EXPECT_TRUE(answered);
  EXPECT_EQ("Operation has been canceled.", Status());
  // Hidden entries are included, so a half-made copy under a dot name would be found too. The
  // destination must be empty after the cancel.
  wxDir listing(to);
  wxString name;
  EXPECT_FALSE(listing.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN))
      << name;
  EXPECT_FALSE(wxGetApp().IsInterruptible());
}

TEST_F(pvFrameFileOpsTest, MoveToAndCopyToAskForTheFolderAndRememberIt) {
  const wxString a = dir.Join("a.png"), b = dir.Join("b.png"), to = dir.MakeDir("to");
  for (const wxString& p : {a, b}) ASSERT_TRUE(pvWritePicture(p, 20, 10));
  Select(a);
  const auto choose = [&](wxDirDialog* dialog) {
    EXPECT_EQ("Copy File To...", pvUtf8(dialog->GetMessage()));
    dialog->SetPath(to);
    return wxID_OK;
  };
  wxTEST_DIALOG(frame->Action(pvID_COPY_FILE_TO), pvExpectDialog<wxDirDialog>(choose));
  EXPECT_TRUE(Exists(to + "/a.png"));
  EXPECT_TRUE(Exists(a));
  EXPECT_EQ(pvUtf8(to), pvUtf8(frame->lastDestination));
  EXPECT_EQ("File has been copied: " + pvUtf8(to + "/a.png"), Status());

  wxString offered;
  // This time the dialog's path is read and left unchanged. Accepting it as offered moves the file
  // into the remembered folder, where the earlier copy forces the name "a (2).png".
  wxTEST_DIALOG(frame->Action(pvID_MOVE_FILE_TO),
                pvExpectDialog<wxDirDialog>([&](wxDirDialog* dialog) {
                  offered = dialog->GetPath();
                  return wxID_OK;
                }));
  EXPECT_EQ(pvUtf8(to), pvUtf8(offered));
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(Exists(to + "/a (2).png"));
  // A move through the dialog leaves the cut flag set, just as Cut does.
  EXPECT_TRUE(frame->clipboardCut);
  EXPECT_EQ(pvUtf8(b), pvUtf8(frame->dirCtrl->GetPath()));

  // Cancel does nothing.
  wxTEST_DIALOG(frame->Action(pvID_MOVE_FILE_TO),
                pvExpectDialog<wxDirDialog>([](wxDirDialog*) { return wxID_CANCEL; }));
  EXPECT_TRUE(Exists(b));
}

TEST_F(pvFrameFileOpsTest, InArchiveModeTheFileCommandsRefuseTheShownMember) {
  const wxString zip = dir.Join("pics.zip");
  // The member is ten letters and no real PNG, so the refusals cannot depend on a decoded picture.
  ASSERT_TRUE(pvWriteZip(zip, {{"in.png", std::string(10, 'p')}}));
  frame->SetArchivePanel(true);
  pvPumpEvents(50);
  Select(zip);
  // The archive is selected in the tree while its member is shown, so focus is put on the picture
  // view before the commands run.
  frame->pictureView->SetFocus();
  pvPumpEvents(20);
  for (int id : {pvID_DELETE_FILE, pvID_CUT_FILE, pvID_COPY_FILE, pvID_PASTE_FILE}) {
    SCOPED_TRACE(id);
    // Clears the message of the previous command, which would otherwise satisfy the check even if
    // this one said nothing.
    ClearStatus();
    ASSERT_TRUE(frame->Action(id));
    EXPECT_NE(std::string::npos, Status().find("lies inside an archive")) << Status();
  }
  EXPECT_TRUE(Exists(zip));
  // The refused Cut and Copy must not have put anything on the list that a later Paste would use.
  EXPECT_TRUE(frame->clipboardFiles.empty());
  frame->SetArchivePanel(false);
}

// A picture edited in memory is not left without a word: moving on asks
// to save, discard or stay, once per edit.
TEST_F(pvFrameFileOpsTest, MovingOnFromAnEditedPictureAsksToSaveDiscardOrStay) {
  const wxString a = dir.Join("a.png"), b = dir.Join("b.png");
  ASSERT_TRUE(pvWritePicture(a, 40, 24));
  ASSERT_TRUE(pvWritePicture(b, 30, 20));
  const std::string bytes = pvReadFile(a);
  ShowPicture(a);
  // Turns the picture a quarter, so 40 by 24 becomes 24 by 40. A width of 24 later tells the
  // edited picture from the original, in the view and on disk.
  const auto edit = [&] {
    ASSERT_TRUE(frame->Action(pvID_ROTATE_CW));
    ASSERT_TRUE(wxGetApp().IsModified());
  };
  const wxString question =
      "/a.png has been changed. Save the changes before another picture is shown?";
  wxString seen;

  // Stay: the picture and its edit stay, the tree too.
  edit();
  wxTEST_DIALOG(frame->Action(pvID_NEXT_IN_DIR),
                pvExpectMessageBox(wxID_CANCEL, wxString(), "Message", &seen));
  // The message starts with the picture's folder, so just its end is compared.
  EXPECT_TRUE(seen.EndsWith(question)) << pvUtf8(seen);
  EXPECT_EQ(pvUtf8(a), pvUtf8(frame->pictureView->GetLocation()));
  EXPECT_EQ(pvUtf8(a), pvUtf8(frame->dirCtrl->GetFilePath()));
  EXPECT_TRUE(wxGetApp().IsModified());
  EXPECT_EQ(24u, FreeImage_GetWidth(frame->pictureView->GetBitmap()));

  // Discard: on to the next picture, the file as it was; the way back asks
  // nothing.
  wxTEST_DIALOG(frame->Action(pvID_NEXT_IN_DIR), pvExpectMessageBox(wxID_NO));
  EXPECT_EQ(pvUtf8(b), pvUtf8(frame->pictureView->GetLocation()));
  EXPECT_FALSE(wxGetApp().IsModified());
  EXPECT_EQ(bytes, pvReadFile(a));
  // Going back raises no question because discarding cleared the modified state. The picture is
  // loaded from its unchanged file, ready for the next edit.
  ASSERT_TRUE(frame->Action(pvID_PREV_IN_DIR));
  EXPECT_EQ(pvUtf8(a), pvUtf8(frame->pictureView->GetLocation()));

  // Save: the turned picture is written, with the save's own questions.
  edit();
  // The first answer chooses to save. The other two confirm the questions that saving over an
  // existing file asks, and then the move to the next picture goes through.
  wxTEST_DIALOG(frame->Action(pvID_NEXT_IN_DIR), pvExpectMessageBox(wxID_YES),
                pvExpectMessageBox(wxID_OK), pvExpectMessageBox(wxID_OK));
  EXPECT_EQ(pvUtf8(b), pvUtf8(frame->pictureView->GetLocation()));
  EXPECT_FALSE(wxGetApp().IsModified());
  std::unique_ptr<FIBITMAP, FreeBitmap> saved(FreeImage_Load(FIF_PNG, pvPathBytes(a).c_str(), 0));
  ASSERT_TRUE(saved);
  EXPECT_EQ(24u, FreeImage_GetWidth(saved.get()));
}

TEST_F(pvFrameFileOpsTest, SaveAsWritesAPngThatReadsBackWithTheSamePixels) {
  const wxString photo = dir.Join("photo.png"), out = dir.Join("saved.png");
  ASSERT_TRUE(pvWritePicture(photo, 40, 24));
  ShowPicture(photo);
  ASSERT_TRUE(frame->Action(pvID_ROTATE_CW));
  ASSERT_TRUE(wxGetApp().IsModified());
  // What the view shows now; after the save it shows the new file.
  std::unique_ptr<FIBITMAP, FreeBitmap> shown24(
      FreeImage_ConvertTo24Bits(frame->pictureView->GetBitmap()));
  ASSERT_EQ(24u, FreeImage_GetWidth(shown24.get()));

  const wxString quality =
      "This function is NOT complete!\nFile quality and information may be "
      "STRIPPED!!\nDo you want to continue?";
  wxTEST_DIALOG(frame->Action(pvID_SAVE_AS),
                pvExpectDialog<wxFileDialog>([&](wxFileDialog* dialog) {
                  EXPECT_EQ("Save As...", pvUtf8(dialog->GetMessage()));
                  EXPECT_EQ("photo.png", pvUtf8(dialog->GetFilename()));
                  // In the shown picture's folder, not the program's.
                  EXPECT_EQ(pvUtf8(dir.Path()), pvUtf8(dialog->GetDirectory()));
                  dialog->SetPath(out);
                  return wxID_OK;
                }),
                pvExpectMessageBox(wxID_OK, quality, "Save"));
  std::unique_ptr<FIBITMAP, FreeBitmap> back(FreeImage_Load(FIF_PNG, pvPathBytes(out).c_str(), 0));
  ASSERT_TRUE(back);
  // Both bitmaps are brought to 24 bits per pixel, since a raw comparison of rows needs the same
  // layout on both sides.
  std::unique_ptr<FIBITMAP, FreeBitmap> back24(FreeImage_ConvertTo24Bits(back.get()));
  ASSERT_EQ(FreeImage_GetWidth(shown24.get()), FreeImage_GetWidth(back24.get()));
  ASSERT_EQ(FreeImage_GetHeight(shown24.get()), FreeImage_GetHeight(back24.get()));
  // After the turn the height is 40, so row 0 of the view is compared with row 39 of the file.
  // FreeImage_GetLine gives the row's bytes without padding, 72 for 24 pixels, so filler bytes do
  // not matter.
  const unsigned height = FreeImage_GetHeight(back24.get());
  // The view keeps its rows top first, the file's come back bottom first.
  for (unsigned y = 0; y < height; ++y)
    ASSERT_EQ(0, memcmp(FreeImage_GetScanLine(shown24.get(), int(y)),
                        FreeImage_GetScanLine(back24.get(), int(height - 1 - y)),
                        FreeImage_GetLine(back24.get())))
        << "row " << y;
  EXPECT_FALSE(wxGetApp().IsModified());
  EXPECT_EQ("File has been saved: " + pvUtf8(out), Status());
  EXPECT_EQ(pvUtf8(out), pvUtf8(frame->dirCtrl->GetPath()));
}

TEST_F(pvFrameFileOpsTest, SaveOverTheShownFileAsksTwiceAndCancelKeepsIt) {
  const wxString photo = dir.Join("photo.png");
  ASSERT_TRUE(pvWritePicture(photo, 40, 24));
  const std::string before = pvReadFile(photo);
  ShowPicture(photo);
  ASSERT_TRUE(frame->Action(pvID_ROTATE_CW));
  const wxString overwrite = "The original file will be overwritten!!\nDo you want to continue?";
  // Cancelling the first question ends the save before the second is asked. The file keeps its
  // bytes and the edit stays in memory, ready for the next attempt.
  wxTEST_DIALOG(frame->Action(pvID_SAVE), pvExpectMessageBox(wxID_CANCEL, overwrite, "Save"));
  EXPECT_EQ(before, pvReadFile(photo));
  EXPECT_EQ("Operation has been canceled.", Status());
  EXPECT_TRUE(wxGetApp().IsModified());

  // An unusual mode that a newly created file would hardly get by default, so finding it after the
  // save shows that the permissions were kept.
  ASSERT_EQ(0, chmod(pvPathBytes(photo).c_str(), 0604));
  wxTEST_DIALOG(frame->Action(pvID_SAVE), pvExpectMessageBox(wxID_OK, overwrite),
                pvExpectMessageBox(wxID_OK));
  EXPECT_EQ("File has been saved: " + pvUtf8(photo), Status());
  std::unique_ptr<FIBITMAP, FreeBitmap> back(
      FreeImage_Load(FIF_PNG, pvPathBytes(photo).c_str(), 0));
  ASSERT_TRUE(back);
  EXPECT_EQ(24u, FreeImage_GetWidth(back.get()));
  struct stat st;
  ASSERT_EQ(0, stat(pvPathBytes(photo).c_str(), &st));
  // The mask drops the file type bits and leaves the permission bits for the comparison.
  EXPECT_EQ(0604u, st.st_mode & 07777);
  EXPECT_FALSE(wxGetApp().IsModified());
}
