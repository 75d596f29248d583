#include <gtest/gtest.h>

#include <jpeglib.h>
#include <turbojpeg.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/pvJpegDcDecoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A picture with what makes decoding at 1/8 hard: saturated colour edges
// (the colour's higher coefficients matter at 2 x 2), fine grain (long runs
// of codes to skip), and sizes that leave partial blocks and MCUs.
Bytes MakePixels(int width, int height, int components) {
  Bytes pixels(size_t(width) * size_t(height) * size_t(components));
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x * 3 > width, low = y * 2 > height, stripe = (x / 5 + y / 7) % 2;
      const int grain = int(random() % 23) - 11;
      const int values[3] = {right ? 250 : 10, low ? 230 : 30, stripe ? 240 : 20};
      for (int c = 0; c < components; ++c) {
        const int v = values[c] + grain + int(20 * std::sin(x * 0.05 + y * 0.03));
        pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(components) + size_t(c)] =
            static_cast<unsigned char>(v < 0     ? 0
                                       : v > 255 ? 255
                                                 : v);
      }
    }
  }
  return pixels;
}

struct Kind {
  const char* name;
  int components;  // 1 grey, 3 YCbCr (or RGB with `rgb`)
  int lumaH, lumaV;
  int restart;  // MCUs per restart interval, 0 for none
  bool optimise = false;
  int quality = 85;
  bool progressive = false;
  bool arithmetic = false;
  bool rgb = false;
};

// Written through libjpeg itself, for the settings TurboJPEG does not offer
// (restart intervals, sampling factors of every kind, arithmetic coding).
Bytes WriteJpeg(const Kind& kind, int width, int height) {
  const Bytes pixels = MakePixels(width, height, kind.components);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = kind.components;
  info.in_color_space = kind.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  if (kind.rgb) jpeg_set_colorspace(&info, JCS_RGB);
  jpeg_set_quality(&info, kind.quality, TRUE);
  info.comp_info[0].h_samp_factor = kind.lumaH;
  info.comp_info[0].v_samp_factor = kind.lumaV;
  for (int c = 1; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  }
  info.restart_interval = unsigned(kind.restart);
  info.optimize_coding = kind.optimise;
  info.arith_code = kind.arithmetic;
  if (kind.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = size_t(width) * size_t(kind.components);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&pixels[info.next_scanline * stride]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes jpeg(out, out + size);
  std::free(out);
  return jpeg;
}

struct Decoded {
  bool ok = false;
  Bytes pixels;
};

int Eighth(int size) { return (size + 7) / 8; }

struct ErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

// libjpeg-turbo at 1/8 with TurboJPEG's settings for the engine's flags
// (fast DCT, plain upsampling); ok only without a warning. Through libjpeg
// itself because TurboJPEG chooses a larger scale for tiny pictures whose
// size comes out the same.
Decoded Reference(const Bytes& jpeg, int width, int height, bool grey) {
  Decoded result;
  const int w = Eighth(width), h = Eighth(height), pitch = w * (grey ? 1 : 3);
  result.pixels.assign(size_t(pitch) * size_t(h), 0);
  jpeg_decompress_struct info{};
  ErrorExit errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = [](j_common_ptr common) {
    std::longjmp(reinterpret_cast<ErrorExit*>(common->err)->back, 1);
  };
  errors.manager.output_message = [](j_common_ptr) {};
  jpeg_create_decompress(&info);
  if (setjmp(errors.back) == 0) {
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    if (int(info.output_width) == w && int(info.output_height) == h) {
      while (info.output_scanline < info.output_height) {
        JSAMPROW row = &result.pixels[size_t(info.output_scanline) * size_t(pitch)];
        jpeg_read_scanlines(&info, &row, 1);
      }
      jpeg_finish_decompress(&info);
      result.ok = errors.manager.num_warnings == 0;
    }
  }
  jpeg_destroy_decompress(&info);
  return result;
}

Decoded Ours(const Bytes& jpeg, int width, int height, bool grey, bool coarse) {
  Decoded result;
  const int w = Eighth(width), h = Eighth(height), pitch = w * (grey ? 1 : 3) + 5;
  result.pixels.assign(size_t(pitch) * size_t(h), 0);
  result.ok =
      pvDecodeJpegDc(jpeg.data(), jpeg.size(), result.pixels.data(), w, h, pitch, grey, coarse);
  // Compare without the padding at the end of each row.
  Bytes packed;
  for (int y = 0; y < h; ++y) {
    const auto row = result.pixels.begin() + std::ptrdiff_t(y) * pitch;
    packed.insert(packed.end(), row, row + (pitch - 5));
  }
  result.pixels = packed;
  return result;
}

// The mean difference of 2 x 2 averages, per channel: what remains of a
// difference once the picture is reduced twice more.
double ReducedDifference(const Bytes& a, const Bytes& b, int width, int height) {
  double total = 0;
  int count = 0;
  for (int y = 0; y + 1 < height; y += 2) {
    for (int x = 0; x + 1 < width; x += 2) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            const size_t at = (size_t(y + dy) * size_t(width) + size_t(x + dx)) * 3 + size_t(c);
            sum += int(a[at]) - int(b[at]);
          }
        }
        total += std::abs(sum) / 4.0;
        ++count;
      }
    }
  }
  return count ? total / count : 0;
}

TEST(JpegDcDecoder, GivesLibjpegTurbosPixelsForEveryBaselineKind) {
  const Kind kinds[] = {
      {"grey", 1, 1, 1, 0},
      {"grey, restarts", 1, 1, 1, 3},
      {"4:4:4", 3, 1, 1, 0},
      {"4:2:2", 3, 2, 1, 0},
      {"4:2:0", 3, 2, 2, 0},
      {"4:4:0", 3, 1, 2, 0},
      {"4:1:1", 3, 4, 1, 0},
      {"luma 4 x 2", 3, 4, 2, 0},
      {"4:2:0, a restart every MCU", 3, 2, 2, 1},
      {"4:2:0, restarts every 7 MCUs", 3, 2, 2, 7},
      {"4:4:4, optimised tables", 3, 1, 1, 0, true},
      {"4:2:0, optimised tables, quality 100", 3, 2, 2, 0, true, 100},
      {"4:2:0, quality 5", 3, 2, 2, 0, false, 5},
  };
  const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {9, 17}, {64, 48}, {203, 151}, {517, 389}};
  for (const Kind& kind : kinds) {
    for (const auto& [width, height] : sizes) {
      SCOPED_TRACE(testing::Message() << kind.name << ", " << width << " x " << height);
      const Bytes jpeg = WriteJpeg(kind, width, height);
      const bool grey = kind.components == 1;
      const Decoded theirs = Reference(jpeg, width, height, grey);
      ASSERT_TRUE(theirs.ok);
      const Decoded exact = Ours(jpeg, width, height, grey, false);
      ASSERT_TRUE(exact.ok);
      EXPECT_TRUE(exact.pixels == theirs.pixels);
      const Decoded coarse = Ours(jpeg, width, height, grey, true);
      ASSERT_TRUE(coarse.ok);
      if (kind.lumaH == 2 && kind.lumaV == 2) {
        // Stripes a few pixels wide on saturated colours are the worst case.
        EXPECT_LT(ReducedDifference(coarse.pixels, theirs.pixels, Eighth(width), Eighth(height)),
                  3.0);
      } else {
        // Colour that libjpeg-turbo does not decode at 2 x 2 comes out alike.
        EXPECT_TRUE(coarse.pixels == theirs.pixels);
      }
    }
  }
}

TEST(JpegDcDecoder, LeavesOtherKindsToLibjpeg) {
  const Kind others[] = {
      {"progressive", 3, 2, 2, 0, false, 85, true},
      {"arithmetic-coded", 3, 2, 2, 0, false, 85, false, true},
      {"RGB", 3, 1, 1, 0, false, 85, false, false, true},
  };
  for (const Kind& kind : others) {
    SCOPED_TRACE(kind.name);
    const Bytes jpeg = WriteJpeg(kind, 64, 48);
    EXPECT_TRUE(Reference(jpeg, 64, 48, false).ok);
    EXPECT_FALSE(Ours(jpeg, 64, 48, false, false).ok);
  }
  // CMYK, through TurboJPEG.
  std::vector<unsigned char> cmyk(32 * 32 * 4, 0x40);
  tjhandle tj = tjInitCompress();
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(0, tjCompress2(tj, cmyk.data(), 32, 0, 32, TJPF_CMYK, &data, &size, TJSAMP_444, 90, 0));
  tjDestroy(tj);
  const Bytes cmykJpeg(data, data + size);
  tjFree(data);
  EXPECT_FALSE(Ours(cmykJpeg, 32, 32, false, false).ok);

  const Bytes good = WriteJpeg({"4:2:0", 3, 2, 2, 0}, 64, 48);
  unsigned char pixels[8 * 6 * 3];
  EXPECT_TRUE(pvDecodeJpegDc(good.data(), good.size(), pixels, 8, 6, 24, false, false));
  // The caller's size, kind of pixel or row length do not fit the picture.
  EXPECT_FALSE(pvDecodeJpegDc(good.data(), good.size(), pixels, 8, 5, 24, false, false));
  EXPECT_FALSE(pvDecodeJpegDc(good.data(), good.size(), pixels, 8, 6, 8, true, false));
  EXPECT_FALSE(pvDecodeJpegDc(good.data(), good.size(), pixels, 8, 6, 20, false, false));
  const std::string text = "not a picture at all";
  EXPECT_FALSE(pvDecodeJpegDc(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                              pixels, 8, 6, 24, false, false));
  EXPECT_FALSE(pvDecodeJpegDc(nullptr, 0, pixels, 8, 6, 24, false, false));
}

// What the decoder accepts, libjpeg-turbo decodes without a warning;
// everything else is left to it, so that its warning reaches the user. Cut
// and damaged copies of two pictures, one with restart markers. (The pixels
// of damaged pictures are not compared: damage brings coefficients so large
// that libjpeg-turbo's SIMD inverse DCT saturates, while its C code agrees
// with ours exactly, as JSIMD_FORCENONE=1 shows.)
TEST(JpegDcDecoder, DamagedPicturesAreLeftToLibjpegWhenItWarns) {
  const int width = 203, height = 151;
  const Bytes pictures[] = {WriteJpeg({"4:2:0", 3, 2, 2, 0}, width, height),
                            WriteJpeg({"4:2:0, restarts", 3, 2, 2, 4}, width, height)};
  std::mt19937 random(2024);
  int accepted = 0, refused = 0;
  auto check = [&](const Bytes& jpeg, const std::string& what) {
    for (const bool coarse : {false, true}) {
      const Decoded ours = Ours(jpeg, width, height, false, coarse);
      if (!ours.ok) {
        ++refused;
        continue;
      }
      ++accepted;
      const Decoded theirs = Reference(jpeg, width, height, false);
      ASSERT_TRUE(theirs.ok) << what << ": accepted what libjpeg-turbo warns about";
    }
  };
  for (const Bytes& picture : pictures) {
    for (size_t cut = 0; cut < picture.size(); cut += 1 + picture.size() / 97) {
      check(Bytes(picture.begin(), picture.begin() + std::ptrdiff_t(cut)),
            "cut at " + std::to_string(cut));
    }
    check(Bytes(picture.begin(), picture.end() - 2), "no end marker");
    for (int i = 0; i < 300; ++i) {
      Bytes damaged = picture;
      const int flips = 1 + int(random() % 3);
      std::string what = "damaged at";
      for (int f = 0; f < flips; ++f) {
        const size_t at = random() % damaged.size();
        damaged[at] = static_cast<unsigned char>(damaged[at] ^ (1u << (random() % 8)));
        what += " " + std::to_string(at);
      }
      check(damaged, what);
    }
  }
  // A Huffman table with more codes than its lengths hold.
  Bytes overfull = pictures[0];
  for (size_t at = 0; at + 21 < overfull.size(); ++at) {
    if (overfull[at] == 0xFF && overfull[at + 1] == 0xC4) {
      overfull[at + 5] = 3;  // three codes of one bit
      break;
    }
  }
  EXPECT_FALSE(Ours(overfull, width, height, false, false).ok);
  // Most damage is caught, yet some leaves a picture libjpeg reads cleanly.
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

}  // namespace
