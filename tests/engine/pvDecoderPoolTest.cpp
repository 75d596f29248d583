// Decoding in decoder processes: the program's side of a decoder that
// crashes, hangs, runs out of memory or vanishes, and the same bitmaps and
// messages as a decode in the program itself.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/pvDecodeFailureNotice.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvDecoderProtocol.h"
#include "engine/pvEngineTestSupport.h"
#include "engine/pvFileStamp.h"
#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// Restores the pool's settings and the notice whatever a test changed.
class PoolTest : public testing::Test {
 protected:
  void SetUp() override {
    pvForgetDecodeFailures();
    pvSetDecodeFailureHandler([this](const wxString& location) { failed.push_back(location); });
    pvTakeImageMessages();
  }
  void TearDown() override {
    pvDecoderPool& pool = pvDecoderPool::Get();
    pool.SetProgram("");
    pool.SetTimeLimit(timeLimit);
    pool.SetMemoryLimit(memoryLimit);
    pvSetDecodeFailureHandler(nullptr);
    pvForgetDecodeFailures();
    pvTakeImageMessages();
  }

  std::vector<wxString> failed;
  const std::chrono::milliseconds timeLimit = pvDecoderPool::Get().GetTimeLimit();
  const size_t memoryLimit = pvDecoderPool::Get().GetMemoryLimit();
};

void PutBig32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, uint32_t(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBig32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A grey PNG of side x side pixels, all black: a few hundred kilobytes that
// unpack to side * side bytes.
std::string BombPng(uint32_t side) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBig32(header, side);
  PutBig32(header, side);
  header += std::string("\x08\x00\x00\x00\x00", 5);
  PutChunk(png, "IHDR", header);
  z_stream z{};
  deflateInit(&z, 1);
  const std::vector<Bytef> row(side + 1, 0);
  std::vector<Bytef> out(1 << 16);
  std::string compressed;
  for (uint32_t y = 0; y <= side; ++y) {
    const bool last = y == side;
    z.next_in = const_cast<Bytef*>(row.data());
    z.avail_in = last ? 0 : uInt(row.size());
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  PutChunk(png, "IDAT", compressed);
  PutChunk(png, "IEND", "");
  return png;
}

TEST_F(PoolTest, TheBuiltDecoderIsFoundAndServesEveryRequest) {
  const std::string program = pvDecoderPool::Get().GetProgram();
  EXPECT_EQ(0, access(program.c_str(), X_OK)) << program;
  pvTempDir dir;
  const wxString picture = dir.Join("p.png");
  ASSERT_TRUE(pvWritePicture(picture, 64, 48));
  for (int i = 0; i < 3; ++i) {
    pvBitmapPtr dib(LoadFiBitmap(picture, false, 0, 0, 0));
    ASSERT_TRUE(dib);
    EXPECT_EQ(pvWrittenQuadrants(), pvQuadrantNames(dib.get()));
  }
  EXPECT_GE(pvDecoderPool::Get().GetRunningCount(), 1);
  EXPECT_LE(pvDecoderPool::Get().GetRunningCount(), pvDecoderPool::Get().GetMaxCount());
  EXPECT_TRUE(failed.empty());
}

TEST_F(PoolTest, CrashGivesNullAndOneNoticePerFileAndTheNextDecodeWorks) {
  pvDecoderPool::Get().SetProgram(PV_FAULTY_DECODER);
  pvTempDir dir;
  const wxString good = dir.Join("good.jpg");
  ASSERT_TRUE(pvWritePicture(good, 64, 48));
  const wxString first = dir.Join("crash-the-decoder-1.png");
  const wxString second = dir.Join("crash-the-decoder-2.png");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(nullptr, LoadFiBitmap(first, false, 0, 0, 0));
    EXPECT_FALSE(LoadThumbnailImage(second, false, 100, 100).IsOk());
    pvBitmapPtr dib(LoadFiBitmap(good, false, 0, 0, 0));
    ASSERT_TRUE(dib);
    EXPECT_EQ(pvWrittenQuadrants(), pvQuadrantNames(dib.get()));
  }
  EXPECT_EQ((std::vector<wxString>{first, second}), failed);
  EXPECT_EQ(first + " cannot be decoded", pvDecodeFailureText(first));
  // No library message stands for the crash: the notice is the one word.
  EXPECT_TRUE(pvTakeImageMessages().empty());
}

TEST_F(PoolTest, HangIsStoppedAtTheTimeLimit) {
  pvDecoderPool& pool = pvDecoderPool::Get();
  pool.SetProgram(PV_FAULTY_DECODER);
  pool.SetTimeLimit(std::chrono::milliseconds(700));
  pvTempDir dir;
  const wxString good = dir.Join("good.png");
  ASSERT_TRUE(pvWritePicture(good, 64, 48));
  const wxString stuck = dir.Join("hang-the-decoder.jpg");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(nullptr, LoadFiBitmap(stuck, false, 1000, 800, 64));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(700));
  EXPECT_EQ(std::vector<wxString>{stuck}, failed);
  pvBitmapPtr dib(LoadFiBitmap(good, false, 0, 0, 0));
  EXPECT_TRUE(dib);
}

TEST_F(PoolTest, ADecoderKilledWhileIdleIsReplacedUnnoticed) {
  pvTempDir dir;
  const wxString picture = dir.Join("p.tif");
  ASSERT_TRUE(pvWritePicture(picture, 64, 48));
  pvBitmapPtr warm(LoadFiBitmap(picture, false, 0, 0, 0));
  ASSERT_TRUE(warm);
  const std::vector<pid_t> pids = pvDecoderPool::Get().GetIdlePids();
  ASSERT_FALSE(pids.empty());
  for (pid_t pid : pids) {
    ASSERT_EQ(0, kill(pid, SIGKILL));
    // Wait until it has ended, every thread of it, but leave it to the pool
    // to reap.
    siginfo_t info{};
    ASSERT_EQ(0, waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT));
  }
  for (size_t i = 0; i < pids.size() + 1; ++i) {
    pvBitmapPtr dib(LoadFiBitmap(picture, false, 0, 0, 0));
    ASSERT_TRUE(dib);
    EXPECT_TRUE(pvSameBitmap(warm.get(), dib.get()));
  }
  EXPECT_TRUE(failed.empty());
}

TEST_F(PoolTest, DecompressionBombFailsCleanlyUnderTheMemoryLimit) {
  pvTempDir dir;
  const wxString bomb = dir.Join("bomb.png");
  ASSERT_TRUE(pvWriteFile(bomb, BombPng(16000)));  // 256 MB of pixels
  const wxString good = dir.Join("good.png");
  ASSERT_TRUE(pvWritePicture(good, 64, 48));
  pvDecoderPool& pool = pvDecoderPool::Get();
  pool.SetMemoryLimit(size_t(160) << 20);
  EXPECT_EQ(nullptr, LoadFiBitmap(bomb, false, 0, 0, 0));
  EXPECT_FALSE(LoadThumbnailImage(bomb, false, 100, 100).IsOk());
  pvBitmapPtr dib(LoadFiBitmap(good, false, 0, 0, 0));
  EXPECT_TRUE(dib);
  // The limit, not the file, stopped it: with room enough it decodes.
  pool.SetMemoryLimit(size_t(2) << 30);
  pvBitmapPtr big(LoadFiBitmap(bomb, false, 0, 0, 0));
  ASSERT_TRUE(big);
  EXPECT_EQ(16000u, FreeImage_GetWidth(big.get()));
}

TEST_F(PoolTest, WithoutItsDecoderProgramTheProgramStillShowsPictures) {
  pvDecoderPool::Get().SetProgram("/nonexistent/pictova-decoder");
  pvTempDir dir;
  const wxString picture = dir.Join("p.jpg");
  ASSERT_TRUE(pvWritePicture(picture, 64, 48));
  pvBitmapPtr dib;
  pvCaptureStderr([&] { dib.reset(LoadFiBitmap(picture, false, 0, 0, 0)); });
  ASSERT_TRUE(dib);
  EXPECT_EQ(pvWrittenQuadrants(), pvQuadrantNames(dib.get()));
  EXPECT_TRUE(failed.empty());
}

// The same bitmap and the same messages, decoded here and in a decoder.
TEST_F(PoolTest, IsolatedDecodesEqualDecodesInTheProgram) {
  pvTempDir dir;
  const pvGpsPosition gps{52, 30, 1234, 'N', 13, 24, 5678, 'E'};
  ASSERT_TRUE(pvWritePicture(dir.Join("plain.jpg"), 640, 480));
  ASSERT_TRUE(pvWriteFile(dir.Join("exif.jpg"),
                          pvJpegWithExif(pvReadFile(dir.Join("plain.jpg")), 6, &gps)));
  const std::string jpeg = pvReadFile(dir.Join("plain.jpg"));
  ASSERT_TRUE(pvWriteFile(dir.Join("cut.jpg"), jpeg.substr(0, jpeg.size() / 2)));
  for (const char* name : {"p.png", "p.tif", "p.gif", "p.bmp", "p.webp"}) {
    ASSERT_TRUE(pvWritePicture(dir.Join(name), 120, 90));
  }
  ASSERT_TRUE(pvWriteZip(dir.Join("a.zip"), {{"in\\exif.jpg", pvReadFile(dir.Join("exif.jpg"))},
                                             {"p.png", pvReadFile(dir.Join("p.png"))}}));
  struct Case {
    wxString location;
    bool inArchive;
  };
  const wxString zip = pvFileUrl(dir.Join("a.zip")) + "#zip:";
  const std::vector<Case> cases = {
      {dir.Join("plain.jpg"), false}, {dir.Join("exif.jpg"), false}, {dir.Join("cut.jpg"), false},
      {dir.Join("p.png"), false},     {dir.Join("p.tif"), false},    {dir.Join("p.gif"), false},
      {dir.Join("p.bmp"), false},     {dir.Join("p.webp"), false},   {dir.Join("none.jpg"), false},
      {zip + "in\\exif.jpg", true},   {zip + "p.png", true},         {zip + "missing.png", true},
  };
  for (const Case& c : cases) {
    for (const wxSize box : {wxSize(0, 0), wxSize(200, 200), wxSize(1000, 800)}) {
      for (int fast : {0, 8}) {
        SCOPED_TRACE(testing::Message()
                     << c.location << " " << box.x << "x" << box.y << " fast " << fast);
        pvTakeImageMessages();
        pvBitmapPtr here(pvLoadFiBitmapInProcess(c.location, c.inArchive, box.x, box.y, fast));
        const std::vector<pvImageMessage> hereMessages = pvTakeImageMessages();
        pvBitmapPtr there(LoadFiBitmap(c.location, c.inArchive, box.x, box.y, fast));
        const std::vector<pvImageMessage> thereMessages = pvTakeImageMessages();
        EXPECT_TRUE(pvSameBitmap(here.get(), there.get()));
        ASSERT_EQ(hereMessages.size(), thereMessages.size());
        for (size_t i = 0; i < hereMessages.size(); ++i) {
          EXPECT_EQ(hereMessages[i].text, thereMessages[i].text);
          EXPECT_EQ(hereMessages[i].statusOnly, thereMessages[i].statusOnly);
        }
      }
    }
  }
  EXPECT_TRUE(failed.empty());
}

// A process counts as ended once it is no more than a zombie (its new
// parent may not reap it at once).
bool Ended(pid_t pid) {
  const std::string stat = pvReadFile(wxString::Format("/proc/%d/stat", int(pid)));
  const size_t close = stat.rfind(')');
  return close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0;
}

bool EndsWithin(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!Ended(pid)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = pid_t(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string stat = pvReadFile(wxString::Format("/proc/%d/stat", int(pid)));
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      children.push_back(pid);
  }
  closedir(proc);
  return children;
}

// A program killed outright cannot end its decoders: they end by themselves,
// the idle one and the one busy for ever.
TEST_F(PoolTest, DecodersEndWithAKilledProgram) {
  pvTempDir dir;
  const wxString good = dir.Join("good.png");
  ASSERT_TRUE(pvWritePicture(good, 64, 48));
  const wxString stuck = dir.Join("spin-the-decoder.png");
  int report[2];
  ASSERT_EQ(0, pipe(report));
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    close(report[0]);
    pvDecoderPool::Get().SetProgram(PV_FAULTY_DECODER);
    std::thread([&] { LoadFiBitmap(stuck, false, 0, 0, 0); }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    FIBITMAP* dib = LoadFiBitmap(good, false, 0, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string pids;
    for (pid_t pid : ChildrenOf(getpid())) pids += std::to_string(pid) + " ";
    if (!dib) pids = "no-decode";
    (void)!write(report[1], pids.data(), pids.size());
    close(report[1]);
    for (;;) pause();
  }
  close(report[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(report[0]);
  ASSERT_EQ(0, kill(program, SIGKILL));
  ASSERT_EQ(program, waitpid(program, nullptr, 0));
  std::vector<pid_t> decoders;
  std::istringstream words(text);
  for (int pid; words >> pid;) decoders.push_back(pid_t(pid));
  ASSERT_GE(decoders.size(), 2u) << text;
  for (pid_t pid : decoders) {
    EXPECT_TRUE(EndsWithin(pid, std::chrono::seconds(10))) << pid;
    if (!Ended(pid)) kill(pid, SIGKILL);
  }
}

// Decoders are started on a thread of the pool's own, so one started for a
// thread that has ended since serves on.
TEST_F(PoolTest, ADecoderOutlivesTheThreadItWasStartedFor) {
  pvDecoderPool& pool = pvDecoderPool::Get();
  pool.Shutdown();
  std::thread([&] { pool.Prestart(); }).join();
  const std::vector<pid_t> before = pool.GetIdlePids();
  ASSERT_EQ(1u, before.size());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pvTempDir dir;
  const wxString picture = dir.Join("p.png");
  ASSERT_TRUE(pvWritePicture(picture, 64, 48));
  pvBitmapPtr dib(LoadFiBitmap(picture, false, 0, 0, 0));
  EXPECT_TRUE(dib);
  EXPECT_EQ(before, pool.GetIdlePids());
  EXPECT_TRUE(failed.empty());
}

// Should a decoder's parent go unnoticed, its processor-time limit still
// ends a decode that never finishes.
TEST_F(PoolTest, ADecoderSpinningForEverIsEndedByItsProcessorLimit) {
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  const int memory = memfd_create("test-decode", 0);
  ASSERT_GE(memory, 0);
  const std::string parent = std::to_string(getpid());
  const pid_t decoder = fork();
  ASSERT_GE(decoder, 0);
  if (decoder == 0) {
    dup2(pair[1], kDecoderSocketFd);
    dup2(memory, kDecoderMemoryFd);
    execl(PV_FAULTY_DECODER, PV_FAULTY_DECODER, "0", parent.c_str(), "1", (char*)nullptr);
    _exit(127);
  }
  close(pair[1]);
  pvDecoderRequest request;
  request.location = "/nowhere/spin-the-decoder.png";
  ASSERT_TRUE(pvSendAll(pair[0], pvEncodeDecoderRequest(request)));
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  pid_t ended = 0;
  while ((ended = waitpid(decoder, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (ended == 0) {
    kill(decoder, SIGKILL);
    waitpid(decoder, &status, 0);
    ADD_FAILURE() << "the decoder spun on past its limit";
  } else {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGXCPU, WTERMSIG(status));
  }
  close(pair[0]);
  close(memory);
}

// One attempt per picture: callers asking for a picture whose decoder hangs
// share the one time-limited decode, and the picture is not tried again
// until the file changes.
TEST_F(PoolTest, AHangingPictureGetsOneAttemptWhoeverAsks) {
  pvDecoderPool& pool = pvDecoderPool::Get();
  pool.SetProgram(PV_FAULTY_DECODER);
  pool.SetTimeLimit(std::chrono::milliseconds(1500));
  pvTempDir dir;
  const wxString stuck = dir.Join("hang-the-decoder.png");
  ASSERT_TRUE(pvWritePicture(stuck, 64, 48));
  const long before = pool.GetRequestCount();
  std::thread loader([&] { EXPECT_EQ(nullptr, LoadFiBitmap(stuck, false, 0, 0, 0)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(nullptr, LoadFiBitmap(stuck, false, 1000, 800, 64));  // the view's preview
  loader.join();
  EXPECT_EQ(nullptr, LoadFiBitmap(stuck, false, 1000, 800, 64));  // shown once more
  EXPECT_EQ(1, pool.GetRequestCount() - before);
  EXPECT_EQ(std::vector<wxString>{stuck}, failed);

  // A new version of the file is tried again.
  ASSERT_TRUE(pvWritePicture(stuck, 80, 48));
  struct timespec later[2] = {{0, UTIME_OMIT}, {0, 0}};
  clock_gettime(CLOCK_REALTIME, &later[1]);
  later[1].tv_sec += 5;
  ASSERT_EQ(0, utimensat(AT_FDCWD, stuck.utf8_str(), later, 0));
  EXPECT_EQ(nullptr, LoadFiBitmap(stuck, false, 0, 0, 0));
  EXPECT_EQ(2, pool.GetRequestCount() - before);
}

// Waits given up (the program closing) end at once, whatever the decoder
// does, and count as no failure of the picture.
TEST_F(PoolTest, AWaitGivenUpEndsAtOnceWithoutANotice) {
  pvDecoderPool& pool = pvDecoderPool::Get();
  pool.SetProgram(PV_FAULTY_DECODER);
  pool.SetTimeLimit(std::chrono::seconds(120));
  pvTempDir dir;
  const wxString stuck = dir.Join("hang-the-decoder.png");
  ASSERT_TRUE(pvWritePicture(stuck, 64, 48));
  auto decode = std::async(std::launch::async, [&] { return LoadFiBitmap(stuck, false, 0, 0, 0); });
  auto waiting =
      std::async(std::launch::async, [&] { return LoadFiBitmap(stuck, false, 9, 9, 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  pool.InterruptWaits();
  ASSERT_EQ(std::future_status::ready, decode.wait_for(std::chrono::seconds(20)));
  ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::seconds(20)));
  EXPECT_EQ(nullptr, decode.get());
  EXPECT_EQ(nullptr, waiting.get());
  EXPECT_TRUE(failed.empty());
  // Later decodes run as usual.
  const wxString good = dir.Join("good.png");
  ASSERT_TRUE(pvWritePicture(good, 64, 48));
  pvBitmapPtr dib(LoadFiBitmap(good, false, 0, 0, 0));
  EXPECT_TRUE(dib);
}

// A picture far larger than the box comes back from its decoder fitted
// into it, marked with its original size, whatever its format; full size
// only when asked. Ordinary sizes come back whole, as the view expects.
TEST_F(PoolTest, AHugePictureComesBackReducedToTheBox) {
  pvTempDir dir;
  const wxString huge = dir.Join("huge.png");
  ASSERT_TRUE(pvWriteFile(huge, BombPng(6000)));  // 36 megapixels
  pvBitmapPtr reduced(LoadFiBitmap(huge, false, 1000, 800, 0));
  ASSERT_TRUE(reduced);
  EXPECT_EQ(800u, FreeImage_GetWidth(reduced.get()));
  EXPECT_EQ(800u, FreeImage_GetHeight(reduced.get()));
  EXPECT_EQ(wxSize(6000, 6000), GetOriginalJpegSize(reduced.get()));
  pvBitmapPtr preview(LoadFiBitmap(huge, false, 1000, 800, 64));
  ASSERT_TRUE(preview);
  EXPECT_EQ(800u, FreeImage_GetWidth(preview.get()));
  pvBitmapPtr full(LoadFiBitmap(huge, false, 0, 0, 0));
  ASSERT_TRUE(full);
  EXPECT_EQ(6000u, FreeImage_GetWidth(full.get()));
  EXPECT_EQ(wxSize(0, 0), GetOriginalJpegSize(full.get()));

  const wxString ordinary = dir.Join("ordinary.png");
  ASSERT_TRUE(pvWritePicture(ordinary, 1200, 900));
  pvBitmapPtr whole(LoadFiBitmap(ordinary, false, 300, 300, 0));
  ASSERT_TRUE(whole);
  EXPECT_EQ(1200u, FreeImage_GetWidth(whole.get()));
  EXPECT_TRUE(failed.empty());
}

// A picture whose pixels cannot fit the memory limit is refused from its
// header, before anything is decoded, with a message that says why.
TEST_F(PoolTest, APictureTooLargeForTheMemoryLimitIsRefusedWithAMessage) {
  pvTempDir dir;
  const wxString bomb = dir.Join("bomb.png");
  ASSERT_TRUE(pvWriteFile(bomb, BombPng(16000)));  // 256 MB of pixels
  pvDecoderPool::Get().SetMemoryLimit(size_t(100) << 20);
  pvTakeImageMessages();
  for (const wxSize box : {wxSize(0, 0), wxSize(1000, 800)}) {
    EXPECT_EQ(nullptr, LoadFiBitmap(bomb, false, box.x, box.y, 0));
    const std::vector<pvImageMessage> messages = pvTakeImageMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_TRUE(messages[0].text.StartsWith(bomb + " cannot be shown: its 16000 x 16000 pixels"))
        << messages[0].text;
    EXPECT_FALSE(messages[0].statusOnly);
  }
  // Refused, not crashed: no failure notice.
  EXPECT_TRUE(failed.empty());
}

// The library's PICT reader crashes on every file: such files are neither
// offered nor handed to it.
TEST_F(PoolTest, PictPicturesAreNotOffered) {
  EXPECT_FALSE(IsSupportedFile("old.pct"));
  EXPECT_FALSE(IsSupportedFile("old.PICT"));
  EXPECT_EQ(wxNOT_FOUND, GetSupportedWildcard().Lower().Find("*.pct;"));
  wxArrayString extensions;
  GetSupportedExtensions(extensions, false);
  EXPECT_EQ(wxNOT_FOUND, extensions.Index("pct"));
  EXPECT_NE(wxNOT_FOUND, extensions.Index("png"));
  pvTempDir dir;
  const wxString pict = dir.Join("old.pct");
  ASSERT_TRUE(pvWriteFile(pict, "known by its name only"));
  pvTakeImageMessages();
  EXPECT_EQ(nullptr, LoadFiBitmap(pict, false, 0, 0, 0));
  const std::vector<pvImageMessage> messages = pvTakeImageMessages();
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(pict + " cannot be shown: this kind of picture is not supported.", messages[0].text);
  EXPECT_TRUE(failed.empty());
}

// A file name is bytes; one written under a Latin-1 locale is not UTF-8, and
// the toolkit lists it with private-use characters standing for those bytes.
TEST_F(PoolTest, FileNamesThatAreNotUtf8ReachTheDecoderAsTheirBytes) {
  const struct {
    const char* bytes;
  } names[] = {
      {"caf\xe9.png"}, {"\xff\xfe#zip:x.png"}, {"half \xc3.png"}, {"plain \xc3\xa9t\xc3\xa9.png"}};
  pvTempDir dir;
  for (const auto& name : names) {
    SCOPED_TRACE(name.bytes);
    const std::string bytes = pvPathBytes(dir.Join("")) + name.bytes;
    const wxString path = pvPathFromBytes(bytes);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(bytes, pvPathBytes(path));
    ASSERT_TRUE(pvWritePicture(path, 40, 30));
    struct stat info;
    EXPECT_EQ(0, ::stat(bytes.c_str(), &info)) << "the file is written under its very bytes";
    pvBitmapPtr dib(LoadFiBitmap(path, false, 0, 0, 0));
    ASSERT_TRUE(dib);
    EXPECT_EQ(pvWrittenQuadrants(), pvQuadrantNames(dib.get()));
    pvFileStamp stamp;
    EXPECT_TRUE(pvReadFileStamp(path, stamp));
  }
  EXPECT_TRUE(failed.empty());
}

}  // namespace
