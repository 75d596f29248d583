// The web album manager on a display: its task editor and album editor
// driven as a user would, against pictova-albumd on loopback, and tasks of
// every kind run to their end; failures that must say so and lose nothing;
// the main window's command, and a transfer that is paused, resumed and
// still running when the program quits.

#include <sched.h>
#include <sys/mount.h>
#include <wx/dir.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/menu.h>

#include <functional>
#include <memory>
#include <string>

#include "app/pvApp.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "support/pvFixtures.h"
#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"
#include "tasks/pvTaskHost.h"
#include "tests/webalbum/pvAlbumServers.h"
#include "webalbum/pvPicasaWeb.h"
#include "webalbum/pvPicasaWebAlbumDialog.h"
#include "webalbum/pvPicasaWebMgrDialog.h"
#include "webalbum/pvPicasaWebTaskDialog.h"

namespace {

/// Answers a modal dialog of type T with what `drive` does to it.
template <class T>
class Drive : public wxExpectModalBase<T, Drive<T>> {
 public:
  explicit Drive(std::function<int(T*)> drive) : drive(std::move(drive)) {}

 protected:
  int OnInvoked(T* dialog) const override { return drive(dialog); }

 private:
  std::function<int(T*)> drive;
};
using DriveEditor = Drive<pvPicasaWebTaskDialog>;
using DriveAlbum = Drive<pvPicasaWebAlbumDialog>;

class Host : public pvTaskHost {
 public:
  wxString GetTaskSourceFolder() override { return source; }
  int GetTaskScaleFilter() const override { return 2; }
  wxIcon GetTaskIcon() const override { return wxIcon(); }
  wxString source;
};

void Press(wxWindow* window, int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(window);
  window->ProcessWindowEvent(event);
}

wxArrayString Items(const wxCheckListBox* list) {
  wxArrayString items;
  for (unsigned i = 0; i < list->GetCount(); ++i) items.push_back(list->GetString(i));
  return items;
}

std::string Joined(const wxArrayString& items) {
  std::string all;
  for (const wxString& item : items) all += (all.empty() ? "" : ",") + item.ToStdString();
  return all;
}

void CheckAll(wxCheckListBox* list) {
  for (unsigned i = 0; i < list->GetCount(); ++i) list->Check(i, true);
}

size_t FilesIn(const wxString& folder) {
  wxArrayString files;
  wxDir::GetAllFiles(folder, &files, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
  return files.size();
}

class WebAlbumManagerGui : public testing::Test {
 protected:
  void SetUp() override {
    server.Use();
    pics = dir.MakeDir("pics");
    ASSERT_TRUE(pvWritePicture(pics + "/a.JPG", 320, 240));
    dir.MakeDir("pics/sub");
    ASSERT_TRUE(pvWritePicture(pics + "/sub/b.png", 200, 300));
    ASSERT_TRUE(pvWritePicture(pics + "/c.tif", 40, 30));
    host.source = pics;
    parent = new wxFrame(nullptr, wxID_ANY, "parent");
    manager = new pvPicasaWebMgrDialog(parent, 6058, &host, 2);
    manager->SetTaskOpener([](const wxString&) {});
  }
  void TearDown() override {
    manager->Destroy();
    parent->Destroy();
    pvPumpEvents(10);
  }
  wxString Cell(int row, int column) { return manager->GetGrid()->GetCellValue(row, column); }
  int Rows() { return manager->GetGrid()->GetNumberRows(); }
  // Waits for the task in `row` to end; its status.
  wxString WaitEnd(int row) {
    pvWaitUntil(
        [&] {
          const wxString status = Cell(row, 5);
          return status != "Running" && status != "Queuing";
        },
        60000);
    return Cell(row, 5);
  }
  void NewTask(const DriveEditor& drive) { wxTEST_DIALOG(Press(manager, 6098), drive); }

  pvAlbumServer server;
  pvTempDir dir;
  wxString pics;
  Host host;
  wxFrame* parent = nullptr;
  pvPicasaWebMgrDialog* manager = nullptr;
};

// Login, album creation and change, folder choice and the three kinds of
// task, one editor after another as the manager remembers the entries.
TEST_F(WebAlbumManagerGui, UploadAFolderToANewAlbumDownloadItAgainAndDelete) {
  EXPECT_EQ("PicasaWeb Manager", manager->GetTitle());
  const char* labels[] = {"Action", "Login", "Source", "Destination", "Progress", "Status"};
  for (int column = 0; column < 6; ++column)
    EXPECT_EQ(labels[column], manager->GetGrid()->GetColLabelValue(column));

  const wxString password = pvAlbumServer::kAnnaPassword;
  const DriveAlbum newAlbum([](pvPicasaWebAlbumDialog* album) {
    EXPECT_EQ("New Album", album->GetTitle());
    EXPECT_EQ(0, album->GetAccessChoice()->GetSelection()) << "public to start with";
    EXPECT_FALSE(album->FindWindow(wxID_OK)->IsEnabled()) << "no title yet";
    album->GetTitleField()->SetValue("Trip & <Fun>");
    album->GetSummaryField()->SetValue("Two days");
    album->GetLocationField()->SetValue("Kiel");
    album->GetAccessChoice()->SetSelection(1);
    EXPECT_TRUE(album->PressOk());
    return wxID_OK;
  });
  const DriveAlbum editAlbum([](pvPicasaWebAlbumDialog* album) {
    EXPECT_EQ("Edit Album", album->GetTitle());
    EXPECT_EQ("Trip & <Fun>", album->GetTitleField()->GetValue());
    EXPECT_EQ("Two days", album->GetSummaryField()->GetValue());
    EXPECT_EQ("Kiel", album->GetLocationField()->GetValue());
    EXPECT_EQ(1, album->GetAccessChoice()->GetSelection()) << "private";
    album->GetTitleField()->SetValue("Trip 2026");
    return wxID_OK;
  });
  wxString refusal;
  const DriveEditor upload([&](pvPicasaWebTaskDialog* editor) {
    // Start-up: every picture the program reads, checked; no login yet.
    EXPECT_EQ(pics, editor->GetFolderField()->GetValue());
    EXPECT_EQ("a.JPG,c.tif,b.png", Joined(Items(editor->GetLocalList())));
    EXPECT_TRUE(editor->GetLocalList()->IsChecked(2));
    EXPECT_FALSE(editor->GetControl(wxID_OK)->IsEnabled());
    EXPECT_FALSE(editor->GetControl(pvPicasaWebTaskDialog::kIdQuery)->IsEnabled());
    EXPECT_FALSE(editor->GetAlbumChoice()->IsEnabled());
    EXPECT_FALSE(editor->GetOwnerField()->IsEnabled()) << "upload lists the account's albums";

    editor->GetAccountField()->SetValue("anna");
    editor->GetPasswordField()->SetValue("wrong");
    wxTEST_DIALOG(editor->Login(), pvExpectMessageBox(wxID_OK, wxString(), "Message", &refusal),
                  pvExpectMessageBox(wxID_OK, "Failed to login!", "Message"));
    EXPECT_FALSE(editor->HasToken());

    // A login while uploading lists the account's albums at once: none yet.
    editor->GetPasswordField()->SetValue(password);
    editor->Login();
    EXPECT_TRUE(editor->HasToken());
    EXPECT_EQ("anna", editor->GetOwnerField()->GetValue());
    EXPECT_TRUE(editor->GetAlbumChoice()->IsEnabled());
    EXPECT_EQ(0u, editor->GetAlbumChoice()->GetCount());
    EXPECT_TRUE(editor->GetControl(wxID_NEW)->IsEnabled());

    wxTEST_DIALOG(editor->NewAlbum(), newAlbum);
    EXPECT_EQ(0, editor->GetAlbumChoice()->GetSelection());
    EXPECT_EQ("Trip & <Fun>", editor->GetAlbumChoice()->GetValue());
    EXPECT_TRUE(editor->GetControl(wxID_OK)->IsEnabled());
    wxTEST_DIALOG(editor->EditAlbum(), editAlbum);
    EXPECT_EQ("Trip 2026", editor->GetAlbumChoice()->GetString(0));

    // A chosen folder lists the five upload types only, unchecked.
    editor->ChooseFolder(pics);
    EXPECT_EQ("a.JPG,b.png", Joined(Items(editor->GetLocalList())));
    EXPECT_FALSE(editor->GetLocalList()->IsChecked(0));
    bool closes = true;
    wxTEST_DIALOG(closes = editor->Validate(),
                  pvExpectMessageBox(wxID_OK, "Please select a picture.", "New Task"));
    EXPECT_FALSE(closes);
    CheckAll(editor->GetLocalList());
    EXPECT_TRUE(editor->Validate());
    return wxID_OK;
  });
  NewTask(upload);
  EXPECT_EQ(wxNOT_FOUND, refusal.Find(password));
  EXPECT_EQ(wxNOT_FOUND, refusal.Find("wrong"));
  ASSERT_EQ(1, Rows());
  EXPECT_EQ("Upload", Cell(0, 0));
  EXPECT_EQ("anna", Cell(0, 1));
  EXPECT_EQ(pics, Cell(0, 2));
  EXPECT_EQ("anna: Trip 2026", Cell(0, 3));
  EXPECT_EQ("Completed", WaitEnd(0));
  EXPECT_EQ("2 / 0 / 2", Cell(0, 4));
  // The entries are remembered for the run, in memory.
  EXPECT_EQ(password, manager->GetValues().at("Password"));
  EXPECT_EQ("Trip 2026", manager->GetValues().at("Remote"));

  // Download: the remembered login lists the albums at once and chooses the
  // album of last time, with its photos.
  const wxString down = dir.MakeDir("down");
  const DriveEditor download([&](pvPicasaWebTaskDialog* editor) {
    EXPECT_EQ("anna", editor->GetAccountField()->GetValue());
    EXPECT_EQ(password, editor->GetPasswordField()->GetValue());
    EXPECT_EQ("Trip 2026", editor->GetAlbumChoice()->GetValue());
    EXPECT_EQ("a.JPG,b.png", Joined(Items(editor->GetPhotoList())));
    editor->SetAction(1);
    EXPECT_TRUE(editor->GetOwnerField()->IsEnabled());
    EXPECT_FALSE(editor->GetControl(wxID_NEW)->IsEnabled());
    EXPECT_FALSE(editor->GetLocalList()->IsEnabled());
    CheckAll(editor->GetPhotoList());
    editor->GetFolderField()->ChangeValue("down");
    bool closes = true;
    wxTEST_DIALOG(closes = editor->Validate(),
                  pvExpectMessageBox(wxID_OK, "Destination is invalid!\ndown", "New Task"));
    EXPECT_FALSE(closes);
    editor->ChooseFolder(down);
    EXPECT_TRUE(editor->Validate());
    return wxID_OK;
  });
  NewTask(download);
  ASSERT_EQ(2, Rows());
  EXPECT_EQ("Download", Cell(1, 0));
  EXPECT_EQ("anna: Trip 2026", Cell(1, 2));
  EXPECT_EQ(down, Cell(1, 3));
  EXPECT_EQ("Completed", WaitEnd(1));
  EXPECT_EQ(pvReadFile(pics + "/a.JPG"), pvReadFile(down + "/a.JPG"));
  EXPECT_EQ(pvReadFile(pics + "/sub/b.png"), pvReadFile(down + "/b.png"));
  EXPECT_EQ(2u, FilesIn(down));

  // Delete one photo.
  const DriveEditor erase([&](pvPicasaWebTaskDialog* editor) {
    editor->SetAction(2);
    EXPECT_FALSE(editor->GetFolderField()->IsEnabled());
    EXPECT_TRUE(editor->GetControl(wxID_DELETE)->IsEnabled());
    editor->GetPhotoList()->Check(0, true);
    return wxID_OK;
  });
  NewTask(erase);
  ASSERT_EQ(3, Rows());
  EXPECT_EQ("Delete", Cell(2, 0));
  EXPECT_EQ("", Cell(2, 3));
  EXPECT_EQ("Completed", WaitEnd(2));
  EXPECT_EQ("1 / 0 / 1", Cell(2, 4));

  // What is left, then the album itself: asked first, and with the last
  // album gone nothing can be chosen.
  const DriveEditor dropAlbum([&](pvPicasaWebTaskDialog* editor) {
    EXPECT_EQ("b.png", Joined(Items(editor->GetPhotoList())));
    wxTEST_DIALOG(
        editor->DeleteAlbum(),
        pvExpectMessageBox(wxID_NO, "The album will be deleted!\nDo you want to continue?",
                           "Delete Album"));
    EXPECT_EQ(1u, editor->GetAlbumChoice()->GetCount());
    wxTEST_DIALOG(editor->DeleteAlbum(), pvExpectMessageBox(wxID_YES));
    EXPECT_EQ(0u, editor->GetAlbumChoice()->GetCount());
    EXPECT_EQ(0u, editor->GetPhotoList()->GetCount());
    EXPECT_FALSE(editor->GetControl(wxID_OK)->IsEnabled());
    return wxID_CANCEL;
  });
  NewTask(dropAlbum);
  EXPECT_EQ(3, Rows()) << "a cancelled editor adds no task";
  pvXmlNodeArray albums;
  ASSERT_TRUE(PicasaWebGetAlbums("anna", albums, PicasaWebLogin("anna", password)));
  EXPECT_EQ(0u, albums.size());
  // The local pictures are all still there.
  EXPECT_EQ(3u, FilesIn(pics));
}

// Anonymous use lists an owner's public albums and downloads from them
// without a login; the task's login reads "Anonymous".
TEST_F(WebAlbumManagerGui, AnonymousDownloadFromAPublicAlbum) {
  const wxString token = PicasaWebLogin("bert", "berts");
  ASSERT_FALSE(token.empty());
  std::unique_ptr<wxXmlNode> open(PicasaWebCreateAlbum("bert", token, "Open", "", "", "public"));
  std::unique_ptr<wxXmlNode> closed(
      PicasaWebCreateAlbum("bert", token, "Closed", "", "", "private"));
  ASSERT_TRUE(open && closed);
  ASSERT_TRUE(PicasaWebUploadPhoto(open.get(), pics + "/a.JPG", "jpeg", token));
  const wxString down = dir.MakeDir("down");
  const DriveEditor anonymous([&](pvPicasaWebTaskDialog* editor) {
    editor->SetAction(1);
    editor->SetAnonymous(true);
    EXPECT_FALSE(editor->GetAccountField()->IsEnabled());
    EXPECT_FALSE(editor->GetPasswordField()->IsEnabled());
    EXPECT_TRUE(editor->GetControl(pvPicasaWebTaskDialog::kIdQuery)->IsEnabled());
    // An owner the server does not know: no albums and no message (any box
    // here fails the test), the choice ready for the next query.
    editor->GetOwnerField()->SetValue("nobody");
    editor->Query();
    EXPECT_EQ(0u, editor->GetAlbumChoice()->GetCount());
    EXPECT_TRUE(editor->GetAlbumChoice()->IsEnabled());
    EXPECT_FALSE(editor->GetControl(wxID_OK)->IsEnabled());
    editor->GetOwnerField()->SetValue("bert");
    editor->Query();
    EXPECT_EQ(1u, editor->GetAlbumChoice()->GetCount()) << "public albums only";
    EXPECT_EQ("Open", editor->GetAlbumChoice()->GetValue());
    EXPECT_EQ("a.JPG", Joined(Items(editor->GetPhotoList())));
    CheckAll(editor->GetPhotoList());
    editor->ChooseFolder(down);
    return wxID_OK;
  });
  NewTask(anonymous);
  ASSERT_EQ(1, Rows());
  EXPECT_EQ("Anonymous", Cell(0, 1));
  EXPECT_EQ("bert: Open", Cell(0, 2));
  EXPECT_EQ("Completed", WaitEnd(0));
  EXPECT_EQ(pvReadFile(pics + "/a.JPG"), pvReadFile(down + "/a.JPG"));
}

// An album deleted by someone else while the editor was open: the task tries
// every item, ends "Incomplete" and says why; nothing local changes.
TEST_F(WebAlbumManagerGui, AnAlbumDeletedMeanwhileLeavesTheTaskIncomplete) {
  const wxString password = pvAlbumServer::kAnnaPassword;
  const wxString token = PicasaWebLogin("anna", password);
  std::unique_ptr<wxXmlNode> album(PicasaWebCreateAlbum("anna", token, "Gone", "", "", "public"));
  ASSERT_TRUE(album);
  ASSERT_TRUE(PicasaWebUploadPhoto(album.get(), pics + "/a.JPG", "jpeg", token));
  const std::string before = pvReadFile(pics + "/a.JPG");
  const wxString down = dir.MakeDir("down");
  ASSERT_TRUE(pvWriteFile(down + "/a.JPG", "mine"));
  for (int action : {1, 0}) {
    SCOPED_TRACE(action);
    const DriveEditor late([&](pvPicasaWebTaskDialog* editor) {
      editor->GetAccountField()->SetValue("anna");
      editor->GetPasswordField()->SetValue(password);
      editor->SetAction(action);
      editor->Login();
      editor->Query();
      EXPECT_EQ("Gone", editor->GetAlbumChoice()->GetValue());
      CheckAll(editor->GetPhotoList());
      if (action == 1) editor->ChooseFolder(down);
      // Someone else deletes the album now.
      pvXmlNodeArray albums;
      EXPECT_TRUE(PicasaWebGetAlbums("anna", albums, token));
      for (const wxXmlNode* entry : albums) PicasaWebDeleteEntry(token, entry);
      PicasaWebClearEntries(albums);
      return wxID_OK;
    });
    NewTask(late);
    const int row = Rows() - 1;
    EXPECT_EQ("Incomplete", WaitEnd(row));
    EXPECT_EQ("1 / 1 / 1", Cell(row, 4));
    const auto doubleClick = [&] {
      wxGrid* grid = manager->GetGrid();
      wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, grid, row, 0);
      grid->ProcessWindowEvent(event);
    };
    wxTEST_DIALOG(doubleClick(),
                  pvExpectMessageBox(wxID_OK, "Failed to write on destination.", "Incomplete"));
    if (action == 1) {
      // Re-made for the upload's turn.
      album.reset(PicasaWebCreateAlbum("anna", token, "Gone", "", "", "public"));
      ASSERT_TRUE(album);
      ASSERT_TRUE(PicasaWebUploadPhoto(album.get(), pics + "/a.JPG", "jpeg", token));
    }
  }
  EXPECT_EQ("mine", pvReadFile(down + "/a.JPG"));
  EXPECT_EQ(1u, FilesIn(down));
  EXPECT_EQ(before, pvReadFile(pics + "/a.JPG"));
}

// A download onto a full disk ends "Failed" with "not enough space", and
// the file already there stays as it was. Needs a small file system of its
// own: a tmpfs in a mount namespace of this test's own (root only).
TEST_F(WebAlbumManagerGui, AFullDiskFailsADownloadAndKeepsWhatWasThere) {
  const wxString small = dir.MakeDir("small");
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", small.utf8_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here";
  ASSERT_TRUE(pvWriteFile(small + "/big.png", "mine"));
  const wxString password = pvAlbumServer::kAnnaPassword;
  const wxString token = PicasaWebLogin("anna", password);
  std::unique_ptr<wxXmlNode> album(PicasaWebCreateAlbum("anna", token, "Big", "", "", "public"));
  ASSERT_TRUE(album);
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 131 + i / 7) & 0xFF);
  ASSERT_TRUE(pvWriteFile(pics + "/big.png", bytes));
  ASSERT_TRUE(PicasaWebUploadPhoto(album.get(), pics + "/big.png", "png", token));
  const DriveEditor full([&](pvPicasaWebTaskDialog* editor) {
    editor->SetAction(1);
    editor->SetAnonymous(true);
    editor->GetOwnerField()->SetValue("anna");
    editor->Query();
    CheckAll(editor->GetPhotoList());
    editor->ChooseFolder(small);
    return wxID_OK;
  });
  NewTask(full);
  EXPECT_EQ("Failed", WaitEnd(0));
  const auto doubleClick = [&] {
    wxGrid* grid = manager->GetGrid();
    wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, grid, 0, 0);
    grid->ProcessWindowEvent(event);
  };
  wxTEST_DIALOG(doubleClick(),
                pvExpectMessageBox(wxID_OK, "Not enough space on destination.", "Failed"));
  EXPECT_EQ("mine", pvReadFile(small + "/big.png"));
  EXPECT_EQ(1u, FilesIn(small));
  ::umount(small.utf8_str());
}

// A server that is down: the editor says what failed after the client's own
// account of it, and the lists stay empty.
TEST_F(WebAlbumManagerGui, AServerThatIsDownFailsLoginAndListsWithTheirMessages) {
  server.Stop();
  const DriveEditor down([&](pvPicasaWebTaskDialog* editor) {
    editor->GetAccountField()->SetValue("anna");
    editor->GetPasswordField()->SetValue("secret");
    wxString seen;
    wxTEST_DIALOG(editor->Login(), pvExpectMessageBox(wxID_OK, wxString(), "Message", &seen),
                  pvExpectMessageBox(wxID_OK, "Failed to login!", "Message"));
    EXPECT_NE(wxNOT_FOUND, seen.Find("error code=")) << seen;
    EXPECT_EQ(wxNOT_FOUND, seen.Find("secret"));
    editor->SetAction(1);
    editor->SetAnonymous(true);
    editor->GetOwnerField()->SetValue("anna");
    wxTEST_DIALOG(editor->Query(), pvExpectMessageBox(wxID_OK),
                  pvExpectMessageBox(wxID_OK, "Failed to get albums!", "Message"));
    EXPECT_EQ(0u, editor->GetAlbumChoice()->GetCount());
    EXPECT_FALSE(editor->GetControl(wxID_OK)->IsEnabled());
    return wxID_CANCEL;
  });
  NewTask(down);
  EXPECT_EQ(0, Rows());
  EXPECT_EQ("secret", manager->GetValues().at("Password"));
}

// The main window: the command shows the manager; a transfer can be paused
// and resumed from the grid while the window goes on answering, and quitting
// during a transfer ends it and leaves no partial file.
TEST(WebAlbumFrame, TheCommandShowsTheManagerAndQuittingEndsARunningTransfer) {
  pvSlowAlbumServer server;
  server.Use();
  pvTempDir dir;
  const wxString down = dir.MakeDir("down");
  const wxString shown = dir.MakeDir("shown");
  ASSERT_TRUE(pvWritePicture(shown + "/here.jpg", 64, 48));
  pvFrame* frame = pvTestMakeFrame();
  frame->Show();
  pvWaitUntil([&] { return frame->IsShownOnScreen(); });
  // The editor starts in the folder the tree stands on.
  ASSERT_TRUE(frame->Action(pvID_LOCATE, shown + "/here.jpg"));
  ASSERT_TRUE(pvWaitUntil([] { return wxGetApp().exploreRequests.empty(); }));
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(pvID_WEBALBUM_MANAGER));
  EXPECT_TRUE(frame->Action(pvID_WEBALBUM_MANAGER));
  auto* manager =
      dynamic_cast<pvPicasaWebMgrDialog*>(wxWindow::FindWindowById(pvID_WEBALBUM_MANAGER, frame));
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->IsShown());
  manager->SetTaskOpener([](const wxString&) {});
  const DriveEditor slow([&](pvPicasaWebTaskDialog* editor) {
    EXPECT_EQ(shown, editor->GetFolderField()->GetValue());
    EXPECT_EQ("here.jpg", Joined(Items(editor->GetLocalList())));
    editor->SetAction(1);
    editor->SetAnonymous(true);
    editor->GetOwnerField()->SetValue("bob");
    editor->Query();
    CheckAll(editor->GetPhotoList());
    editor->ChooseFolder(down);
    return wxID_OK;
  });
  wxGrid* grid = manager->GetGrid();
  wxTEST_DIALOG(Press(manager, 6098), slow);
  ASSERT_EQ(1, grid->GetNumberRows());
  ASSERT_TRUE(pvWaitUntil([&] { return server.slowBytes > 1000; }, 30000));
  bool answered = false;
  frame->CallAfter([&] { answered = true; });
  EXPECT_TRUE(pvWaitUntil([&] { return answered; })) << "the window answers during a transfer";

  grid->SetGridCursor(0, 0);
  Press(manager, 6099);
  EXPECT_EQ("Paused", grid->GetCellValue(0, 5));
  EXPECT_TRUE(pvWaitUntil([&] { return server.abandoned.load(); }, 30000));
  Press(manager, 6099);
  EXPECT_TRUE(pvWaitUntil([&] { return grid->GetCellValue(0, 5) == "Completed"; }, 30000));
  EXPECT_EQ(pvSlowAlbumServer::PhotoBytes(), pvReadFile(down + "/big.jpg"));

  // Another, slow again, still running when the program quits.
  server.slowLeft = 1;
  server.slowBytes = 0;
  server.abandoned = false;
  const wxString later = dir.MakeDir("later");
  const DriveEditor again([&](pvPicasaWebTaskDialog* editor) {
    editor->SetAction(1);
    editor->SetAnonymous(true);
    editor->Query();
    CheckAll(editor->GetPhotoList());
    editor->ChooseFolder(later);
    return wxID_OK;
  });
  wxTEST_DIALOG(Press(manager, 6098), again);
  ASSERT_TRUE(pvWaitUntil([&] { return server.slowBytes > 1000; }, 30000));
  // The close ends the managers' workers before it returns.
  frame->Close(false);
  pvTestDestroyFrame();
  EXPECT_TRUE(server.abandoned || pvWaitUntil([&] { return server.abandoned.load(); }));
  EXPECT_LT(server.slowBytes.load(), pvSlowAlbumServer::kPhotoBytes);
  EXPECT_EQ(0u, FilesIn(later));
}

}  // namespace
