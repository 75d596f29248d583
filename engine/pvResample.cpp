#include "engine/pvResample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

// FreeImage's filter kernels (box: width 0.5, bilinear: triangle of width 1).
double BoxKernel(double x) { return std::fabs(x) <= 0.5 ? 1.0 : 0.0; }
double TriangleKernel(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// For each destination pixel of a line: the first source pixel it reads, how
// many it reads and their weights in fixed point. Built as FreeImage builds
// its weight tables (centre of destination pixel u at (u + 0.5) / scale in
// the source, the kernel widened by 1 / scale when shrinking, weights
// normalised), so that both produce the same picture up to rounding.
struct WeightTable {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<int> weights;  // `window` entries per destination pixel
  int window = 0;

  WeightTable(int destination, int source, double kernelWidth, double (*kernel)(double)) {
    const double scale = double(destination) / source;
    const double width = scale < 1.0 ? kernelWidth / scale : kernelWidth;
    const double kernelScale = scale < 1.0 ? scale : 1.0;
    window = 2 * int(std::ceil(width)) + 1;
    first.resize(size_t(destination));
    count.resize(size_t(destination));
    weights.assign(size_t(destination) * size_t(window), 0);
    std::vector<double> w(static_cast<size_t>(window));
    for (int u = 0; u < destination; ++u) {
      const double centre = (u + 0.5) / scale;
      int left = std::max(0, int(centre - width + 0.5));
      int right = std::min(int(centre + width + 0.5), source);
      double total = 0;
      for (int i = left; i < right; ++i) {
        w[size_t(i - left)] = kernel(kernelScale * (i + 0.5 - centre));
        total += w[size_t(i - left)];
      }
      // Drop zero weights at both ends.
      while (right > left && w[size_t(right - 1 - left)] == 0) --right;
      int skip = 0;
      while (left + skip < right && w[size_t(skip)] == 0) ++skip;
      if (total <= 0 || right <= left + skip) {
        // A pixel no kernel reaches takes its nearest source pixel.
        const int nearest = std::min(source - 1, std::max(0, int(centre)));
        first[size_t(u)] = nearest;
        count[size_t(u)] = 1;
        weights[size_t(u) * size_t(window)] = kWeightOne;
        continue;
      }
      first[size_t(u)] = left + skip;
      count[size_t(u)] = right - left - skip;
      int* out = &weights[size_t(u) * size_t(window)];
      int sum = 0;
      int largest = 0;
      for (int k = 0; k < count[size_t(u)]; ++k) {
        out[k] = int(std::lround(w[size_t(k + skip)] / total * kWeightOne));
        sum += out[k];
        if (out[k] > out[largest]) largest = k;
      }
      out[largest] += kWeightOne - sum;  // the weights add up to exactly one
    }
  }
};

inline BYTE ToByte(int accumulated) {
  const int value = (accumulated + kWeightOne / 2) >> kWeightBits;
  return BYTE(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Rows of `channels` bytes per pixel: horizontal pass into `between`, then
// the vertical pass into the destination.
template <int Channels>
void Resample(FIBITMAP* source, FIBITMAP* destination, const WeightTable& across,
              const WeightTable& down) {
  const int sourceHeight = int(FreeImage_GetHeight(source));
  const int width = int(FreeImage_GetWidth(destination));
  const int height = int(FreeImage_GetHeight(destination));
  const size_t rowBytes = size_t(width) * Channels;
  std::vector<BYTE> between(rowBytes * size_t(sourceHeight));
  for (int y = 0; y < sourceHeight; ++y) {
    const BYTE* in = FreeImage_GetScanLine(source, y);
    BYTE* out = between.data() + rowBytes * size_t(y);
    for (int x = 0; x < width; ++x) {
      const int n = across.count[size_t(x)];
      const int* w = &across.weights[size_t(x) * size_t(across.window)];
      const BYTE* p = in + size_t(across.first[size_t(x)]) * Channels;
      int sum[Channels] = {};
      for (int k = 0; k < n; ++k, p += Channels) {
        for (int c = 0; c < Channels; ++c) sum[c] += w[k] * p[c];
      }
      for (int c = 0; c < Channels; ++c) out[c] = ToByte(sum[c]);
      out += Channels;
    }
  }
  std::vector<int> sum(rowBytes);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0);
    const int n = down.count[size_t(y)];
    const int* w = &down.weights[size_t(y) * size_t(down.window)];
    for (int k = 0; k < n; ++k) {
      const BYTE* row = between.data() + rowBytes * size_t(down.first[size_t(y)] + k);
      const int weight = w[k];
      for (size_t i = 0; i < rowBytes; ++i) sum[i] += weight * row[i];
    }
    BYTE* out = FreeImage_GetScanLine(destination, y);
    for (size_t i = 0; i < rowBytes; ++i) out[i] = ToByte(sum[i]);
  }
}

bool OwnResampling(FIBITMAP* source, FREE_IMAGE_FILTER filter) {
  if (filter != FILTER_BOX && filter != FILTER_BILINEAR) return false;
  if (FreeImage_GetImageType(source) != FIT_BITMAP || !FreeImage_HasPixels(source)) return false;
  const unsigned bpp = FreeImage_GetBPP(source);
  if (bpp == 24 || bpp == 32) return true;
  // 8 bits only as plain grey levels (JPEG's grey pictures); a palette of
  // colours cannot be averaged by index.
  return bpp == 8 && !FreeImage_IsTransparent(source) &&
         FreeImage_GetColorType(source) == FIC_MINISBLACK;
}

}  // namespace

FIBITMAP* pvRescale(FIBITMAP* source, int width, int height, FREE_IMAGE_FILTER filter) {
  if (!source || width <= 0 || height <= 0) return nullptr;
  if (!OwnResampling(source, filter)) return FreeImage_Rescale(source, width, height, filter);
  const unsigned bpp = FreeImage_GetBPP(source);
  FIBITMAP* result =
      FreeImage_Allocate(width, height, int(bpp), FreeImage_GetRedMask(source),
                         FreeImage_GetGreenMask(source), FreeImage_GetBlueMask(source));
  if (!result) return nullptr;
  const bool box = filter == FILTER_BOX;
  const WeightTable across(width, int(FreeImage_GetWidth(source)), box ? 0.5 : 1.0,
                           box ? BoxKernel : TriangleKernel);
  const WeightTable down(height, int(FreeImage_GetHeight(source)), box ? 0.5 : 1.0,
                         box ? BoxKernel : TriangleKernel);
  switch (bpp) {
    case 8:
      std::copy_n(FreeImage_GetPalette(source), 256, FreeImage_GetPalette(result));
      Resample<1>(source, result, across, down);
      break;
    case 24:
      Resample<3>(source, result, across, down);
      break;
    default:
      Resample<4>(source, result, across, down);
      break;
  }
  FreeImage_CloneMetadata(result, source);
  FreeImage_SetDotsPerMeterX(result, FreeImage_GetDotsPerMeterX(source));
  FreeImage_SetDotsPerMeterY(result, FreeImage_GetDotsPerMeterY(source));
  if (FIICCPROFILE* profile = FreeImage_GetICCProfile(source)) {
    if (profile->data && profile->size > 0) {
      FreeImage_CreateICCProfile(result, profile->data, profile->size);
    }
  }
  return result;
}

FIBITMAP* pvMakeThumbnail(FIBITMAP* source, int box) {
  if (!source || !FreeImage_HasPixels(source) || box <= 0) return nullptr;
  if (!OwnResampling(source, FILTER_BILINEAR)) return FreeImage_MakeThumbnail(source, box, TRUE);
  const int width = int(FreeImage_GetWidth(source));
  const int height = int(FreeImage_GetHeight(source));
  if (width < box && height < box) return FreeImage_Clone(source);
  // FreeImage's rounding, so that both give the same size.
  int newWidth = box, newHeight = box;
  if (width > height) {
    newHeight = std::max(1, int(height * (double(box) / width) + 0.5));
  } else {
    newWidth = std::max(1, int(width * (double(box) / height) + 0.5));
  }
  return pvRescale(source, newWidth, newHeight, FILTER_BILINEAR);
}
