// The web album manager's rules and its worker without a display: what a
// task is made of, and tasks run through the task list against pictova-albumd
// and against a server whose transfers are slow enough to cancel, pause and
// resume while they run.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "support/pvFixtures.h"
#include "support/pvTempDir.h"
#include "tasks/pvTaskList.h"
#include "tests/webalbum/pvAlbumServers.h"
#include "webalbum/pvPicasaWeb.h"
#include "webalbum/pvPicasaWebRules.h"
#include "webalbum/pvPicasaWebTask.h"
#include "webalbum/pvPicasaWebThread.h"

namespace {

// The word follows the extension whatever its case, and both .jpg and .jpeg give "jpeg", since
// uploads build their content type from this word. A path without an extension gives an empty
// word.
TEST(PicasaWebRules, TypeWordsAndDownloadFolders) {
  const std::pair<const char*, const char*> words[] = {{"/p/x.jpg", "jpeg"}, {"/p/x.JPG", "jpeg"},
                                                       {"/p/y.PNG", "png"},  {"/p/z.jpeg", "jpeg"},
                                                       {"/p/g.Gif", "gif"},  {"/p/none", ""}};
  for (const auto& [path, word] : words) EXPECT_EQ(word, pvPicasaWebTypeWord(path)) << path;
  // A leading slash, two leading backslashes or a letter with a colon makes a folder absolute,
  // even "d:" with nothing behind it. A digit before the colon does not count as a drive, and
  // relative or empty texts are refused.
  const std::pair<const char*, bool> folders[] = {{"/home/anna", true}, {"\\\\share\\x", true},
                                                  {"C:\\photos", true}, {"d:", true},
                                                  {"photos", false},    {"", false},
                                                  {"1:\\x", false},     {"./x", false}};
  for (const auto& [folder, accepted] : folders)
    EXPECT_EQ(accepted, pvIsAbsoluteFolderText(folder)) << folder;
}

// Builds the part of a feed entry that a task reads: a title and an alternate link. Nodes made
// with a parent are attached to it at once, while the link is made loose and attached by AddChild.
// Either way the entry owns them and frees them with itself.
std::unique_ptr<wxXmlNode> Entry(const wxString& title, const wxString& alternate) {
  auto entry = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "entry");
  auto* t = new wxXmlNode(entry.get(), wxXML_ELEMENT_NODE, "title");
  // An element's text is a child node of its own, so the title is passed as that node's content
  // and its name stays empty.
  new wxXmlNode(t, wxXML_TEXT_NODE, wxString(), title);
  auto* link = new wxXmlNode(wxXML_ELEMENT_NODE, "link");
  link->AddAttribute("rel", "alternate");
  link->AddAttribute("href", alternate);
  entry->AddChild(link);
  return entry;
}

TEST(PicasaWebRules, ATaskTakesItsTextsAndCopiesByAction) {
  const auto album = Entry("Summer", "http://host/album/anna/1");
  const auto photo1 = Entry("a.jpg", "x"), photo2 = Entry("b.png", "y");
  pvPicasaWebTaskRequest request;
  request.account = "anna";
  request.owner = "bert";
  request.token = "tok";
  request.folder = "/home/anna/pics";
  request.album = album.get();
  request.localFiles.push_back("/home/anna/pics/a.jpg");
  request.photos = {photo1.get(), photo2.get()};
  struct Case {
    int action;
    bool anonymous;
    const char* login;
    const char* source;
    const char* destination;
    const char* open;
    size_t items;
  };
  // One request serves all rows, with both localFiles and photos filled, so the action alone
  // decides what is used. Action 0 takes its single item from localFiles; 1 and 2 take the two
  // photos. The album side is shown as owner, colon and title, here "bert: Summer", and swaps from
  // destination to source between 0 and 1. Action 2 has no destination.
  const Case cases[] = {
      {0, false, "anna", "/home/anna/pics", "bert: Summer", "http://host/album/anna/1", 1},
      {1, true, "Anonymous", "bert: Summer", "/home/anna/pics", "/home/anna/pics", 2},
      {2, false, "anna", "bert: Summer", "", "http://host/album/anna/1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    request.action = c.action;
    request.anonymous = c.anonymous;
    std::unique_ptr<pvPicasaWebTask> task(pvBuildPicasaWebTask(request));
    EXPECT_EQ(c.login, task->login);
    EXPECT_EQ(c.source, task->sourceText);
    EXPECT_EQ(c.destination, task->destinationText);
    EXPECT_EQ(c.open, task->openTarget);
    EXPECT_EQ("tok", task->token);
    ASSERT_EQ(c.items, task->items.size());
    ASSERT_TRUE(task->album);
    EXPECT_NE(album.get(), task->album.get()) << "the task holds its own copy";
    if (c.action == 0) {
      EXPECT_EQ(0u, task->photos.size());
      EXPECT_EQ("/home/anna/pics/a.jpg", task->items[0]);
    } else {
      ASSERT_EQ(2u, task->photos.size());
      EXPECT_EQ("b.png", task->items[1]);
      // Items and photos run in parallel: index 1 must name the same picture in both.
      EXPECT_EQ("b.png", XmlGetChildValue(task->photos[1], "title"));
    }
  }
}

// Runs tasks through a task list as the manager would, and waits for their
// workers' reports.
class Runner : public pvTaskEventSink {
 public:
  // Empties the list while the other members still exist. Members are destroyed in reverse order,
  // so the list, declared first, would otherwise go last, after the mutex and the condition
  // variable that a worker's PostTaskEvent uses.
  ~Runner() { list.Clear(); }
  // Called on the workers' threads, so the counter and the serials change only under the lock. An
  // event of another kind merely wakes the waiter, which tests its condition again.
  void PostTaskEvent(int id, long serial) override {
    std::lock_guard<std::mutex> hold(lock);
    if (id == kProgress) ++progressEvents;
    if (id == kFinished) finished.push_back(serial);
    changed.notify_all();
  }
  // Hands the task and its new worker to the list; nothing here deletes them afterwards. The
  // pointer is returned so that a test can watch the task's status and counters. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value.
  pvPicasaWebTask* Add(pvPicasaWebTask* task) {
    EXPECT_TRUE(list.Add(task, new pvPicasaWebThread(*task, this)));
    list.Schedule(2);
    return task;
  }
  // Waits for the end of the task in `row` and joins its worker.
  bool WaitFinished(size_t row) {
    // Finish events name a task by serial, not by row, so the row is translated before the wait.
    const long serial = list.At(row)->serial;
    std::unique_lock<std::mutex> hold(lock);
    // The condition is checked before the first sleep, so a finish posted before this call is not
    // missed. After 120 seconds the wait gives up and yields false.
    const bool done = changed.wait_for(hold, std::chrono::seconds(120), [&] {
      return std::find(finished.begin(), finished.end(), serial) != finished.end();
    });
    // The lock must be free before the join: a worker still inside PostTaskEvent needs it, and
    // holding it here would leave both waiting for each other.
    hold.unlock();
    if (done) list.Finish(serial);
    return done;
  }
  pvTaskList list;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<long> finished;
  // Written under the lock. A test may read it without the lock once WaitFinished has joined the
  // worker.
  int progressEvents = 0;
};

// Polls every 10 ms, so the default of 30 seconds means 3000 rounds. The servers' counters signal
// no condition variable, which is why they are polled.
template <typename Predicate>
bool WaitFor(Predicate done, int seconds = 30) {
  for (int i = 0; i < seconds * 100; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look, for a change that came during the final sleep.
  return done();
}

// Fetches bob's only album and its photos and turns them into a download task. The test server
// must already be in use, because the lists are fetched right here, before any worker exists.
pvPicasaWebTask* SlowDownload(const wxString& folder) {
  pvXmlNodeArray albums, photos;
  EXPECT_TRUE(PicasaWebGetAlbums("bob", albums, wxString())) << PicasaWebLastError();
  EXPECT_EQ(1u, albums.size());
  EXPECT_TRUE(PicasaWebGetPhotos(albums[0], photos, wxString())) << PicasaWebLastError();
  pvPicasaWebTaskRequest request;
  request.action = pvPicasaWebTask::kDownload;
  request.owner = "bob";
  request.folder = folder;
  request.album = albums[0];
  for (const wxXmlNode* photo : photos) request.photos.push_back(photo);
  pvPicasaWebTask* task = pvBuildPicasaWebTask(request);
  // The task holds its own copies, so the fetched entries can be freed before the worker starts.
  PicasaWebClearEntries(albums);
  PicasaWebClearEntries(photos);
  return task;
}

// Hidden names are counted too, so a temporary dot-file left by a broken transfer would show up.
size_t FilesIn(const wxString& folder) {
  wxArrayString files;
  wxDir::GetAllFiles(folder, &files, wxString(), wxDIR_FILES | wxDIR_HIDDEN);
  return files.size();
}

TEST(PicasaWebThread, CancelEndsARunningDownloadAndLeavesNoFile) {
  pvSlowAlbumServer server;
  server.Use();
  pvTempDir into;
  Runner runner;
  pvPicasaWebTask* task = runner.Add(SlowDownload(into.Path()));
  // More than 1000 bytes sent proves that the transfer is under way, so the cancel strikes in its
  // middle and not before its start.
  ASSERT_TRUE(WaitFor([&] { return server.slowBytes > 1000; }));
  ASSERT_TRUE(runner.list.Cancel(0));
  // The photo takes a minute to come: the transfer was left, not finished.
  EXPECT_TRUE(server.abandoned || WaitFor([&] { return server.abandoned.load(); }, 5));
  EXPECT_LT(server.slowBytes.load(), pvSlowAlbumServer::kPhotoBytes);
  EXPECT_STREQ("Cancelled", task->GetStatusKey());
  // The interrupted photo counts neither as done nor as failed.
  EXPECT_EQ(0, task->processed.load());
  EXPECT_EQ(0, task->failures.load());
  EXPECT_EQ(0u, FilesIn(into.Path())) << "no partial photo, no temporary file";
}

TEST(PicasaWebThread, PauseLeavesTheTransferAndResumeFetchesThePhotoAgain) {
  pvSlowAlbumServer server;
  server.Use();
  pvTempDir into;
  Runner runner;
  pvPicasaWebTask* task = runner.Add(SlowDownload(into.Path()));
  ASSERT_TRUE(WaitFor([&] { return server.slowBytes > 1000; }));
  ASSERT_EQ(pvTaskList::PauseResult::paused, runner.list.PauseResume(0));
  EXPECT_TRUE(WaitFor([&] { return server.abandoned.load(); }))
      << "a paused task holds no transfer";
  EXPECT_STREQ("Paused", task->GetStatusKey());
  EXPECT_EQ(0u, FilesIn(into.Path()));
  EXPECT_EQ(1, server.downloads.load());

  // Resuming only queues the task; it is the Schedule call after it that lets it run again.
  ASSERT_EQ(pvTaskList::PauseResult::queued, runner.list.PauseResume(0));
  runner.list.Schedule(0);
  ASSERT_TRUE(runner.WaitFinished(0));
  EXPECT_STREQ("Completed", task->GetStatusKey());
  // The second request fetches the whole photo anew. Comparing every byte below would reveal a
  // file joined from two partial transfers.
  EXPECT_EQ(2, server.downloads.load());
  EXPECT_EQ(pvSlowAlbumServer::PhotoBytes(), pvReadFile(into.Join("big.jpg")));
  EXPECT_EQ(1u, FilesIn(into.Path()));
}

TEST(PicasaWebThread, CancelEndsARunningUploadAndTheLocalFileStays) {
  pvSlowAlbumServer server;
  server.Use();
  pvTempDir local;
  const wxString path = local.Join("huge.png");
  // 24 << 20 is 25,165,824 bytes, enough that the upload is still running when the first 100,000
  // have arrived.
  const std::string bytes(24u << 20, 'p');
  ASSERT_TRUE(pvWriteFile(path, bytes));
  pvXmlNodeArray albums;
  ASSERT_TRUE(PicasaWebGetAlbums("bob", albums, wxString()));
  pvPicasaWebTaskRequest request;
  request.action = pvPicasaWebTask::kUpload;
  request.token = "slow-token";
  request.owner = "bob";
  request.folder = local.Path();
  request.album = albums[0];
  request.localFiles.push_back(path);
  Runner runner;
  pvPicasaWebTask* task = runner.Add(pvBuildPicasaWebTask(request));
  // The worker may already be running here; freeing the album does not disturb it because the task
  // copied the entry.
  PicasaWebClearEntries(albums);
  ASSERT_TRUE(WaitFor([&] { return server.slowBytes > 100000; }));
  ASSERT_TRUE(runner.list.Cancel(0));
  // What the connection still held is read; the upload stays incomplete.
  server.hurry = true;
  EXPECT_TRUE(WaitFor([&] { return server.abandoned.load(); }));
  EXPECT_LT(server.slowBytes.load(), bytes.size());
  EXPECT_STREQ("Cancelled", task->GetStatusKey()) << "an album has no free space to ask about";
  // A cancel is not an error, so no error type is set.
  EXPECT_EQ(0, task->errorType.load());
  EXPECT_EQ(bytes.size(), pvReadFile(path).size());
}

TEST(PicasaWebThread, ADeadServerFailsEveryItemAndATaskOfThreePostsFourProgressEvents) {
  pvSlowAlbumServer server;
  server.Use();
  pvTempDir into;
  Runner runner;
  pvPicasaWebTask* task = SlowDownload(into.Path());
  // Three photos to fetch from a server that is gone.
  const wxString dead = pvDeadServerUrl();
  // The live server supplied the task's album and texts; only its work is replaced. Both arrays
  // are emptied and refilled together, and before Add, since the worker reads them once it runs.
  PicasaWebClearEntries(task->photos);
  task->items.clear();
  for (int i = 0; i < 3; ++i) {
    auto* photo = new wxXmlNode(wxXML_ELEMENT_NODE, "entry");
    auto* group = new wxXmlNode(photo, wxXML_ELEMENT_NODE, "media:group");
    auto* content = new wxXmlNode(group, wxXML_ELEMENT_NODE, "media:content");
    content->AddAttribute("url", dead + wxString::Format("/media/p%d.jpg", i));
    task->photos.push_back(photo);
    task->items.push_back(wxString::Format("p%d.jpg", i));
  }
  runner.Add(task);
  ASSERT_TRUE(runner.WaitFinished(0));
  // Items that fail one by one let the task go on to the next, which ends as "Incomplete". Compare
  // the full disk below, which stops the task as "Failed".
  EXPECT_STREQ("Incomplete", task->GetStatusKey());
  EXPECT_EQ(3, task->failures.load());
  EXPECT_EQ(pvManagedTask::kWriteFailed, task->errorType.load());
  EXPECT_EQ(4, runner.progressEvents);
  EXPECT_EQ(0u, FilesIn(into.Path()));
}

// A download onto a full disk ends the task with "not enough space" and
// leaves nothing half-written. Needs a small file system of its own: a
// tmpfs mounted in a mount namespace of this test's own (root only).
TEST(PicasaWebThread, AFullDiskEndsADownloadWithNotEnoughSpace) {
  pvTempDir dir;
  const wxString small = dir.MakeDir("small");
  // The order matters: first a mount namespace of its own, then every mount made private so that
  // nothing spreads back to the system, and only then the 64 KiB tmpfs. The first step that fails
  // skips the test.
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", small.utf8_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here";
  // Written after the mount, as a file put there earlier would be hidden beneath it.
  ASSERT_TRUE(pvWriteFile(small + "/mine.jpg", "my own picture"));
  pvSlowAlbumServer server;
  server.Use();
  // The photo comes at once and is larger than the disk.
  server.slowLeft = 0;
  Runner runner;
  pvPicasaWebTask* task = SlowDownload(small);
  // A second item shows whether the task goes on after the disk is full. Its entry is a deep copy,
  // because the task's array owns each of its entries.
  task->items.push_back("again.jpg");
  task->photos.push_back(new wxXmlNode(*task->photos[0]));
  runner.Add(task);
  ASSERT_TRUE(runner.WaitFinished(0));
  EXPECT_STREQ("Failed", task->GetStatusKey());
  EXPECT_EQ(pvManagedTask::kNoSpace, task->errorType.load());
  EXPECT_EQ(1, task->failures.load()) << "the second photo was not tried";
  EXPECT_EQ(0, task->processed.load());
  EXPECT_EQ("my own picture", pvReadFile(small + "/mine.jpg"));
  // The one file left is mine.jpg, so neither a partial photo nor a temporary file remains.
  EXPECT_EQ(1u, FilesIn(small));
  ::umount(small.utf8_str());
}

}  // namespace
