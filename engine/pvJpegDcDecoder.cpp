#include "engine/pvJpegDcDecoder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Codes and their extra bits up to this length resolve in one look-up; a
// table of 4096 entries stays in the first-level cache beside the others.
constexpr int kLookBits = 12;
// Codes skipped together fill up to this many bits: 2.3 codes a look-up on
// average on a 12 MP photograph (the whole 16 bits would leave the
// first-level cache).
constexpr int kSkipBits = 14;
constexpr int kMaxComponents = 3;

struct HuffmanTable {
  // Canonical decoding of codes longer than the look-up.
  int32_t maxCode[17];
  int32_t valueOffset[17];
  uint8_t values[256];
  // (code length << 8) | symbol; zero for codes longer than the look-up.
  uint16_t fast[1 << kLookBits];
  // One code with its extra bits, zero when they are longer than the
  // look-up. DC: (difference << 8) | their bits, as a signed 32-bit value.
  // AC: (value << 16) | (coefficients advanced << 8) | their bits, the
  // advance 0 for the end of the block.
  uint32_t one[1 << kLookBits];
  // AC only: as many whole codes with their extra bits as fit: bits 0-4
  // their bits, 5-10 the coefficients they advance, 11 set when the last
  // ends the block. Zero: not even one code in reach.
  uint16_t skip[1 << kSkipBits];
};

int Extend(int raw, int magnitude) {
  return raw < (1 << (magnitude - 1)) ? raw - (1 << magnitude) + 1 : raw;
}

void BuildOne(HuffmanTable& table, bool dc) {
  for (int index = 0; index < (1 << kLookBits); ++index) {
    table.one[index] = 0;
    const uint16_t entry = table.fast[index];
    if (!entry) continue;
    const int length = entry >> 8, symbol = entry & 0xFF;
    const int run = dc ? 0 : symbol >> 4, extra = dc ? symbol : symbol & 15;
    if (length + extra > kLookBits) continue;
    const int raw = (index >> (kLookBits - length - extra)) & ((1 << extra) - 1);
    const int value = extra ? Extend(raw, extra) : 0;
    if (dc) {
      table.one[index] = uint32_t(value) << 8 | uint32_t(length + extra);
    } else {
      const int step = extra ? run + 1 : run == 15 ? 16 : 0;
      table.one[index] = uint32_t(value) << 16 | uint32_t(step << 8 | (length + extra));
    }
  }
}

void BuildSkips(HuffmanTable& table) {
  constexpr int kMask = (1 << kSkipBits) - 1;
  for (int index = 0; index <= kMask; ++index) {
    int used = 0, advance = 0, codes = 0;
    bool ends = false;
    while (used < kSkipBits) {
      // The bits not yet used, with zeros where the look-up cannot see: a
      // code counts only when it and its extra bits lie within the seen ones.
      const uint16_t entry = table.fast[((index << used) & kMask) >> (kSkipBits - kLookBits)];
      const int symbol = entry & 0xFF, run = symbol >> 4, extra = symbol & 15;
      const int bits = (entry >> 8) + extra;
      const int step = extra ? run + 1 : run == 15 ? 16 : 0;
      if (!entry || used + bits > kSkipBits || advance + step > 63) break;
      ++codes;
      used += bits;
      advance += step;
      if (step == 0) {
        ends = true;
        break;
      }
    }
    table.skip[index] = codes ? uint16_t(used | advance << 5 | ends << 11) : 0;
  }
}

bool BuildTable(const uint8_t* counts, const uint8_t* symbols, int total, bool dc,
                HuffmanTable& table) {
  if (total > 256) return false;
  std::memcpy(table.values, symbols, size_t(total));
  std::memset(table.fast, 0, sizeof table.fast);
  table.maxCode[0] = table.valueOffset[0] = 0;
  int32_t code = 0;
  int index = 0;
  for (int length = 1; length <= 16; ++length) {
    const int n = counts[length - 1];
    table.valueOffset[length] = index - code;
    for (int i = 0; i < n; ++i, ++index, ++code) {
      const uint8_t symbol = symbols[index];
      if (dc && symbol > 15) return false;
      // Codes past the last of this length, or the one of all one bits
      // (reserved): a broken table.
      if (code + 1 >= (int32_t(1) << length)) return false;
      if (length > kLookBits) continue;
      const int entry = (length << 8) | symbol;
      const int shift = kLookBits - length;
      for (int fill = 0; fill < (1 << shift); ++fill) {
        table.fast[(code << shift) | fill] = uint16_t(entry);
      }
    }
    table.maxCode[length] = n ? code - 1 : -1;
    code <<= 1;
  }
  BuildOne(table, dc);
  if (!dc) BuildSkips(table);
  return true;
}

// Bits are taken from the top of a 64-bit word that is topped up a whole
// number of bytes at a time, so decoding a code is a shift and a look-up with
// no memory access on the way, the critical path when codes follow codes.
// Eight bytes without 0xFF among them, nearly always the case, go in at
// once; otherwise byte by byte, taking out the zero stuffed after each 0xFF
// and stopping at a marker, after which only zero bits come, as libjpeg
// does. Reading past the marker is then what shows that the data was cut
// short or damaged.
class BitReader {
 public:
  BitReader(const uint8_t* data, const uint8_t* end) : next_(data), end_(end) {}
  // Makes at least 56 bits available.
  void Fill() {
    if (end_ - next_ >= 8) {
      uint64_t word;
      std::memcpy(&word, next_, sizeof word);
      if (!((~word - 0x0101010101010101u) & word & 0x8080808080808080u)) {
        buffer_ |= __builtin_bswap64(word) >> count_;
        const int bytes = (63 - count_) >> 3;
        next_ += bytes;
        fed_ += size_t(bytes) * 8;
        count_ |= 56;
        return;
      }
    }
    FillSlowly();
  }
  int Count() const { return count_; }
  uint64_t Bits() const { return buffer_; }
  void Skip(int bits) {
    buffer_ <<= bits;
    count_ -= bits;
  }
  // Whether bits beyond the end of the data were taken.
  bool Overran() const { return atMarker_ && fed_ - size_t(count_) > markerAt_; }
  // Steps over the restart marker numbered `number` that must follow the
  // bits taken so far, once the current byte is done.
  bool Restart(int number) {
    if (!AtMarker(0xD0 + number)) return false;
    ++next_;
    buffer_ = 0;
    count_ = 0;
    fed_ = 0;
    atMarker_ = false;
    return true;
  }

  // Whether the data ends where the bits taken so far end, with only the
  // rest of the byte after them, and `marker` follows; if so, stops on the
  // marker's code.
  bool AtMarker(int marker) {
    const size_t boundary = (fed_ - size_t(count_) + 7) / 8 * 8;
    if (atMarker_ ? markerAt_ != boundary : fed_ != boundary) return false;
    if (next_ >= end_ || *next_ != 0xFF) return false;
    while (next_ < end_ && *next_ == 0xFF) ++next_;
    return next_ < end_ && *next_ == marker;
  }

 private:
  void FillSlowly() {
    while (count_ < 56) {
      uint64_t byte = 0;
      if (!atMarker_) {
        if (next_ < end_ && *next_ != 0xFF) {
          byte = *next_++;
        } else if (end_ - next_ >= 2 && next_[1] == 0x00) {
          byte = 0xFF;
          next_ += 2;
        } else {
          atMarker_ = true;
          markerAt_ = fed_;
        }
      }
      buffer_ |= byte << (56 - count_);
      count_ += 8;
      fed_ += 8;
    }
  }

  const uint8_t* next_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;
  int count_ = 0;
  size_t fed_ = 0;  // bits put into the buffer since the last restart
  bool atMarker_ = false;
  size_t markerAt_ = 0;
};

// Codes longer than the look-up, canonically. Returns -1 for a code the
// table does not have.
int DecodeSlow(const HuffmanTable& table, uint64_t bits, int& length) {
  const auto top = uint32_t(bits >> 48);
  for (length = 1; length <= 16; ++length) {
    const int32_t code = int32_t(top >> (16 - length));
    if (code <= table.maxCode[length]) return table.values[table.valueOffset[length] + code];
  }
  return -1;
}

// The next code, through the look-up or canonically, with its extra bits
// left to read; -1 for a code the table does not have. Needs 31 bits in the
// reader (the code and its extra bits).
int TakeSymbol(const HuffmanTable& table, BitReader& reader) {
  int length, symbol;
  if (const uint16_t entry = table.fast[reader.Bits() >> (64 - kLookBits)]) {
    length = entry >> 8;
    symbol = entry & 0xFF;
  } else {
    symbol = DecodeSlow(table, reader.Bits(), length);
    if (symbol < 0) return -1;
  }
  reader.Skip(length);
  return symbol;
}

// Where the i-th coefficient in coding order sits in the block, with the
// 16 entries libjpeg adds so that a run past the end lands on the last one.
constexpr uint8_t kNaturalOrder[64 + 16] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
    40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
    47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

struct Component {
  int id = 0;
  int h = 1, v = 1;
  int quantTable = 0;
  int dcTable = 0, acTable = 0;
  int16_t quant[64] = {};  // natural order
  // Pixels per block edge at 1/8: 1, or 2 for colour sampled at half the
  // brightness's resolution both ways, which libjpeg decodes at 2 x 2 from
  // four coefficients rather than enlarge afterwards.
  int scale = 1;
  int predictor = 0;
  int planeWidth = 0;
  uint8_t* plane = nullptr;
};

// The look-up tables (half a megabyte when all eight are there) and the
// decoded samples, kept from one picture to the next on the thread: fresh
// memory costs a page fault per page on first touch, a millisecond or more
// per picture here.
struct Workspace {
  HuffmanTable dc[4], ac[4];
  std::vector<uint8_t> samples[kMaxComponents];
};

struct Picture {
  int width = 0, height = 0;
  int count = 0;
  Component components[kMaxComponents];
  int hMax = 1, vMax = 1;  // the largest sampling factors
  int scanOrder[kMaxComponents] = {};
  int16_t quant[4][64] = {};
  bool quantDefined[4] = {};
  Workspace* work = nullptr;
  bool dcDefined[4] = {}, acDefined[4] = {};
  int restartInterval = 0;
  bool jfif = false, adobe = false;
  int adobeTransform = -1;
};

// libjpeg's limit for samples out of its inverse DCTs, wrap-around included,
// so that even damaged coefficients give the same pixels.
class RangeLimit {
 public:
  RangeLimit() {
    for (int i = 0; i < 1024; ++i) {
      table_[i] = i < 128 ? uint8_t(i + 128) : i < 512 ? 255 : i < 896 ? 0 : uint8_t(i - 896);
    }
  }
  uint8_t operator()(int value) const { return table_[value & 1023]; }

 private:
  uint8_t table_[1024];
};

int Read16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

bool ParseHeaders(const uint8_t* data, size_t size, Picture& picture, const uint8_t*& scanData) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  const uint8_t* p = data + 2;
  const uint8_t* end = data + size;
  bool frame = false;
  for (;;) {
    if (p >= end || *p != 0xFF) return false;
    while (p < end && *p == 0xFF) ++p;
    if (p >= end) return false;
    const uint8_t marker = *p++;
    if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      return false;  // a second start, an end before the scan, a stray restart
    }
    if (end - p < 2) return false;
    const int length = Read16(p);
    if (length < 2 || end - p < length) return false;
    const uint8_t* body = p + 2;
    const int bodyLength = length - 2;
    p += length;
    switch (marker) {
      case 0xC0:
      case 0xC1: {  // baseline and extended sequential, Huffman-coded
        if (frame || bodyLength < 6 || body[0] != 8) return false;
        picture.height = Read16(body + 1);
        picture.width = Read16(body + 3);
        picture.count = body[5];
        if (picture.width <= 0 || picture.height <= 0) return false;
        if ((picture.count != 1 && picture.count != 3) || bodyLength != 6 + 3 * picture.count) {
          return false;
        }
        for (int i = 0; i < picture.count; ++i) {
          Component& c = picture.components[i];
          c.id = body[6 + 3 * i];
          c.h = body[7 + 3 * i] >> 4;
          c.v = body[7 + 3 * i] & 15;
          c.quantTable = body[8 + 3 * i];
          if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quantTable > 3) return false;
        }
        frame = true;
        break;
      }
      case 0xC4: {
        const uint8_t* q = body;
        const uint8_t* qEnd = body + bodyLength;
        while (q < qEnd) {
          if (qEnd - q < 17) return false;
          const int tableClass = q[0] >> 4, slot = q[0] & 15;
          if (tableClass > 1 || slot > 3) return false;
          int total = 0;
          for (int i = 1; i <= 16; ++i) total += q[i];
          if (qEnd - q < 17 + total) return false;
          HuffmanTable& table = tableClass ? picture.work->ac[slot] : picture.work->dc[slot];
          (tableClass ? picture.acDefined : picture.dcDefined)[slot] = false;
          if (!BuildTable(q + 1, q + 17, total, tableClass == 0, table)) return false;
          (tableClass ? picture.acDefined : picture.dcDefined)[slot] = true;
          q += 17 + total;
        }
        break;
      }
      case 0xDB: {
        const uint8_t* q = body;
        const uint8_t* qEnd = body + bodyLength;
        while (q < qEnd) {
          const int precision = q[0] >> 4, slot = q[0] & 15;
          if (precision > 1 || slot > 3) return false;
          const int entries = precision ? 128 : 64;
          if (qEnd - q < 1 + entries) return false;
          for (int i = 0; i < 64; ++i) {
            const int value = precision ? Read16(q + 1 + 2 * i) : q[1 + i];
            // libjpeg multiplies with 16-bit quantisation values.
            picture.quant[slot][kNaturalOrder[i]] = int16_t(uint16_t(value));
          }
          picture.quantDefined[slot] = true;
          q += 1 + entries;
        }
        break;
      }
      case 0xDD:
        if (bodyLength != 2) return false;
        picture.restartInterval = Read16(body);
        break;
      case 0xE0:
        if (bodyLength >= 14 && std::memcmp(body, "JFIF\0", 5) == 0) {
          // libjpeg warns of versions other than 1 and 2.
          if (body[5] != 1 && body[5] != 2) return false;
          picture.jfif = true;
        }
        break;
      case 0xEE:
        if (bodyLength >= 12 && std::memcmp(body, "Adobe", 5) == 0) {
          picture.adobe = true;
          picture.adobeTransform = body[11];
        }
        break;
      case 0xDA: {
        if (!frame || bodyLength < 1) return false;
        const int count = body[0];
        if (count != picture.count || bodyLength != 4 + 2 * count) return false;
        for (int i = 0; i < count; ++i) {
          const int id = body[1 + 2 * i];
          int which = -1;
          for (int c = 0; c < picture.count; ++c) {
            if (picture.components[c].id == id) which = c;
          }
          if (which < 0) return false;
          for (int j = 0; j < i; ++j) {
            if (picture.scanOrder[j] == which) return false;
          }
          picture.scanOrder[i] = which;
          Component& c = picture.components[which];
          c.dcTable = body[2 + 2 * i] >> 4;
          c.acTable = body[2 + 2 * i] & 15;
          if (c.dcTable > 3 || c.acTable > 3) return false;
          if (!picture.dcDefined[c.dcTable] || !picture.acDefined[c.acTable]) return false;
          if (!picture.quantDefined[c.quantTable]) return false;
          std::memcpy(c.quant, picture.quant[c.quantTable], sizeof c.quant);
        }
        const uint8_t* spectral = body + 1 + 2 * count;
        // Full spectrum, no successive approximation: a sequential scan.
        if (spectral[0] != 0 || spectral[1] != 63 || spectral[2] != 0) return false;
        scanData = p;
        return true;
      }
      default:
        // Application segments and comments carry nothing needed here.
        // Progressive, lossless, hierarchical and arithmetic-coded frames,
        // and markers libjpeg does not know, are left to it.
        if ((marker & 0xF0) != 0xE0 && marker != 0xFE) return false;
        break;
    }
  }
}

// Whether libjpeg would read three components as YCbCr, as it decides when
// the picture does not say.
bool IsYCbCr(const Picture& picture) {
  if (picture.jfif) return true;
  if (picture.adobe) return picture.adobeTransform == 1;
  const Component* c = picture.components;
  return !(c[0].id == 'R' && c[1].id == 'G' && c[2].id == 'B');
}

// libjpeg's 2 x 2 inverse DCT, in its fixed point: of the coefficients only
// rows and columns 0, 1, 3, 5 and 7 count.
void InverseDct2x2(const int16_t* block, const int16_t* quant, const RangeLimit& limit,
                   uint8_t* out, size_t pitch) {
  constexpr int kConstBits = 13, kPass1Bits = 2;
  constexpr int64_t k0720959822 = 5906, k0850430095 = 6967, k1272758580 = 10426,
                    k3624509785 = 29692;
  auto descale = [](int64_t x, int n) { return (x + (int64_t(1) << (n - 1))) >> n; };
  int work[8 * 2] = {};
  for (int column : {0, 1, 3, 5, 7}) {
    auto at = [&](int row) { return int64_t(block[row * 8 + column]) * quant[row * 8 + column]; };
    if (!block[8 + column] && !block[24 + column] && !block[40 + column] && !block[56 + column]) {
      // What the sums below give with only the first row.
      work[column] = work[8 + column] = int(at(0) * 4);
      continue;
    }
    const int64_t even = at(0) * (int64_t(1) << (kConstBits + 2));
    const int64_t odd =
        at(7) * -k0720959822 + at(5) * k0850430095 + at(3) * -k1272758580 + at(1) * k3624509785;
    work[column] = int(descale(even + odd, kConstBits - kPass1Bits + 2));
    work[8 + column] = int(descale(even - odd, kConstBits - kPass1Bits + 2));
  }
  for (int row = 0; row < 2; ++row) {
    const int* w = work + 8 * row;
    const int64_t even = int64_t(w[0]) * (int64_t(1) << (kConstBits + 2));
    const int64_t odd = int64_t(w[7]) * -k0720959822 + int64_t(w[5]) * k0850430095 +
                        int64_t(w[3]) * -k1272758580 + int64_t(w[1]) * k3624509785;
    uint8_t* line = out + size_t(row) * pitch;
    line[0] = limit(int(descale(even + odd, kConstBits + kPass1Bits + 3 + 2)));
    line[1] = limit(int(descale(even - odd, kConstBits + kPass1Bits + 3 + 2)));
  }
}

bool DecodeScan(Picture& picture, BitReader& reader, bool coarseColour) {
  static const RangeLimit limit;
  const bool interleaved = picture.count > 1;
  if (!interleaved) {
    // One component alone is coded block by block, without its sampling.
    picture.components[0].h = picture.components[0].v = 1;
  }
  int& hMax = picture.hMax;
  int& vMax = picture.vMax;
  int blocks = 0;
  for (int i = 0; i < picture.count; ++i) {
    hMax = std::max(hMax, picture.components[i].h);
    vMax = std::max(vMax, picture.components[i].v);
    blocks += picture.components[i].h * picture.components[i].v;
  }
  if (blocks > 10) return false;
  for (int i = 0; i < picture.count; ++i) {
    Component& c = picture.components[i];
    // libjpeg's choice of block size per component at 1/8.
    c.scale = 1;
    // Coarse colour: half-resolution colour stays at one sample per block.
    if (coarseColour && hMax == 2 * c.h && vMax == 2 * c.v) continue;
    while (c.scale < 8 && hMax % (c.h * c.scale * 2) == 0 && vMax % (c.v * c.scale * 2) == 0) {
      c.scale *= 2;
    }
    // Larger blocks, and sampling ratios that are not whole, are left to
    // libjpeg (which refuses the latter too).
    if (c.scale > 2 || hMax % (c.h * c.scale) || vMax % (c.v * c.scale)) return false;
  }
  const int mcusAcross = (picture.width + 8 * hMax - 1) / (8 * hMax);
  const int mcusDown = (picture.height + 8 * vMax - 1) / (8 * vMax);
  for (int i = 0; i < picture.count; ++i) {
    Component& c = picture.components[i];
    c.planeWidth = mcusAcross * c.h * c.scale;
    std::vector<uint8_t>& samples = picture.work->samples[i];
    samples.resize(size_t(c.planeWidth) * size_t(mcusDown * c.v * c.scale));
    c.plane = samples.data();
    c.predictor = 0;
  }
  const int interval = picture.restartInterval;
  int left = interval, restarts = 0;
  int16_t block[64];
  for (int my = 0; my < mcusDown; ++my) {
    for (int mx = 0; mx < mcusAcross; ++mx) {
      if (interval > 0 && left == 0) {
        if (!reader.Restart(restarts++ & 7)) return false;
        for (int i = 0; i < picture.count; ++i) picture.components[i].predictor = 0;
        left = interval;
      }
      --left;
      for (int s = 0; s < picture.count; ++s) {
        Component& c = picture.components[picture.scanOrder[s]];
        const HuffmanTable& dc = picture.work->dc[c.dcTable];
        const HuffmanTable& ac = picture.work->ac[c.acTable];
        for (int by = 0; by < c.v; ++by) {
          for (int bx = 0; bx < c.h; ++bx) {
            reader.Fill();
            int diff = 0;
            if (const uint32_t entry = dc.one[reader.Bits() >> (64 - kLookBits)]) {
              reader.Skip(int(entry & 31));
              diff = int32_t(entry) >> 8;
            } else {
              const int magnitude = TakeSymbol(dc, reader);
              if (magnitude < 0) return false;
              if (magnitude) {
                diff = Extend(int(reader.Bits() >> (64 - magnitude)), magnitude);
                reader.Skip(magnitude);
              }
            }
            if ((diff > 0 && c.predictor > INT_MAX - diff) ||
                (diff < 0 && c.predictor < INT_MIN - diff)) {
              return false;
            }
            c.predictor += diff;
            // libjpeg keeps the coefficient in 16 bits.
            const auto dcValue = int16_t(uint16_t(c.predictor));
            uint8_t* out = &c.plane[size_t((my * c.v + by) * c.scale) * size_t(c.planeWidth) +
                                    size_t((mx * c.h + bx) * c.scale)];
            // What the inverse DCT gives for a block of its DC alone.
            const uint8_t flat = limit((int(dcValue) * c.quant[0] + 4) >> 3);
            if (c.scale == 1) {
              *out = flat;
              for (int k = 1; k < 64;) {
                if (reader.Count() < kSkipBits) reader.Fill();
                const uint16_t entry = ac.skip[reader.Bits() >> (64 - kSkipBits)];
                const int advance = (entry >> 5) & 63;
                if (entry && k + advance < 64) {
                  reader.Skip(entry & 31);
                  k += advance;
                  if (entry & (1u << 11)) break;
                  continue;
                }
                // One code: at the end of the block, where what follows is
                // the next block's, or one too long for the look-ups.
                reader.Fill();
                const int symbol = TakeSymbol(ac, reader);
                if (symbol < 0) return false;
                const int run = symbol >> 4, extra = symbol & 15;
                reader.Skip(extra);
                if (extra) {
                  k += run + 1;
                } else if (run == 15) {
                  k += 16;
                } else {
                  break;
                }
              }
              continue;
            }
            // Colour at 2 x 2: the coefficients' values are needed.
            std::memset(block, 0, sizeof block);
            block[0] = dcValue;
            bool onlyDc = true;
            for (int k = 1; k < 64;) {
              if (reader.Count() < 31) reader.Fill();
              if (const uint32_t entry = ac.one[reader.Bits() >> (64 - kLookBits)]) {
                reader.Skip(int(entry & 31));
                const int advance = (entry >> 8) & 31;
                if (!advance) break;
                // A zero run writes a zero where nothing was written yet.
                block[kNaturalOrder[k + advance - 1]] = int16_t(int32_t(entry) >> 16);
                onlyDc = false;
                k += advance;
                continue;
              }
              const int symbol = TakeSymbol(ac, reader);
              if (symbol < 0) return false;
              const int run = symbol >> 4, extra = symbol & 15;
              if (extra) {
                k += run;
                block[kNaturalOrder[k]] =
                    int16_t(Extend(int(reader.Bits() >> (64 - extra)), extra));
                reader.Skip(extra);
                onlyDc = false;
                ++k;
              } else if (run == 15) {
                k += 16;
              } else {
                break;
              }
            }
            if (onlyDc) {
              out[0] = out[1] = out[c.planeWidth] = out[c.planeWidth + 1] = flat;
              continue;
            }
            InverseDct2x2(block, c.quant, limit, out, size_t(c.planeWidth));
          }
        }
      }
      if (reader.Overran()) return false;
    }
  }
  // Data left over, or none of the end marker: libjpeg warns of both, so the
  // caller should decode it the ordinary way and pass the warning on.
  return reader.AtMarker(0xD9);
}

// libjpeg's YCbCr to RGB, in the same fixed point, so the pixels agree.
struct ColourTables {
  int crRed[256], cbBlue[256];
  int32_t crGreen[256], cbGreen[256];
  ColourTables() {
    constexpr int kScale = 16;
    constexpr int32_t kHalf = int32_t(1) << (kScale - 1);
    auto fix = [](double x) { return int32_t(x * (1 << kScale) + 0.5); };
    for (int i = 0; i < 256; ++i) {
      const int x = i - 128;
      crRed[i] = int((fix(1.40200) * x + kHalf) >> kScale);
      cbBlue[i] = int((fix(1.77200) * x + kHalf) >> kScale);
      crGreen[i] = -fix(0.71414) * x;
      cbGreen[i] = -fix(0.34414) * x + kHalf;
    }
  }
};

uint8_t Clamp(int value) { return uint8_t(std::clamp(value, 0, 255)); }

void WritePixels(const Picture& picture, unsigned char* pixels, int width, int height, int pitch,
                 bool grey) {
  if (grey) {
    const Component& c = picture.components[0];
    for (int y = 0; y < height; ++y) {
      std::memcpy(pixels + size_t(y) * size_t(pitch), &c.plane[size_t(y) * size_t(c.planeWidth)],
                  size_t(width));
    }
    return;
  }
  static const ColourTables tables;
  const int hMax = picture.hMax, vMax = picture.vMax;
  // Each component's samples are repeated to the brightness's resolution,
  // as libjpeg's plain upsampling does.
  const Component* c = picture.components;
  for (int y = 0; y < height; ++y) {
    const uint8_t* rows[3];
    for (int i = 0; i < 3; ++i) {
      rows[i] = &c[i].plane[size_t(y * c[i].v * c[i].scale / vMax) * size_t(c[i].planeWidth)];
    }
    unsigned char* out = pixels + size_t(y) * size_t(pitch);
    for (int x = 0; x < width; ++x, out += 3) {
      const int luma = rows[0][x * c[0].h * c[0].scale / hMax];
      const int blue = rows[1][x * c[1].h * c[1].scale / hMax];
      const int red = rows[2][x * c[2].h * c[2].scale / hMax];
      out[0] = Clamp(luma + tables.cbBlue[blue]);
      out[1] = Clamp(luma + int((tables.cbGreen[blue] + tables.crGreen[red]) >> 16));
      out[2] = Clamp(luma + tables.crRed[red]);
    }
  }
}

}  // namespace

bool pvDecodeJpegDc(const unsigned char* data, size_t size, unsigned char* pixels, int width,
                    int height, int pitch, bool grey, bool coarseColour) {
  if (!data || !pixels || width <= 0 || height <= 0) return false;
  try {
    thread_local std::unique_ptr<Workspace> work;
    if (!work) work = std::make_unique<Workspace>();
    // A huge picture's samples are let go.
    struct Trim {
      ~Trim() {
        for (std::vector<uint8_t>& samples : work->samples) {
          if (samples.capacity() > (size_t(4) << 20)) std::vector<uint8_t>().swap(samples);
        }
      }
    } trim;
    Picture picture;
    picture.work = work.get();
    const uint8_t* scan = nullptr;
    if (!ParseHeaders(data, size, picture, scan)) return false;
    if ((picture.width + 7) / 8 != width || (picture.height + 7) / 8 != height) return false;
    if (grey != (picture.count == 1)) return false;
    if (!grey && !IsYCbCr(picture)) return false;
    if (pitch < width * (grey ? 1 : 3)) return false;
    BitReader reader(scan, data + size);
    if (!DecodeScan(picture, reader, coarseColour)) return false;
    WritePixels(picture, pixels, width, height, pitch, grey);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
