// Decoding in decoder processes: the program's side of a decoder that
// crashes, hangs, runs out of memory or vanishes, and the same bitmaps and
// messages as a decode in the program itself.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/pvDecodeFailureNotice.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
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

}  // namespace
