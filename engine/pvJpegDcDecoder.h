#ifndef PV_ENGINE_PVJPEGDCDECODER_H
#define PV_ENGINE_PVJPEGDCDECODER_H

// A JPEG decoded at 1/8 of its size needs only the first (DC) coefficient of
// each 8 x 8 block of brightness, yet libjpeg-turbo still looks up every
// other coefficient's code one by one to get past it. Skipping them several
// codes at a time is most of what a thumbnail costs, so baseline pictures,
// the kind cameras and most programs write, are read here that way:
// `pv_startup_bench eighth PATH RUNS` prints both decoders' times (a 12 MP
// photo: 30 ms for libjpeg-turbo, 21 ms here, 16 ms with coarse colour).

#include <cstddef>

/// Decodes the baseline or extended sequential, Huffman-coded, 8-bit JPEG
/// held in `data` (one scan of every component, greyscale or YCbCr) at 1/8
/// of its size into `pixels`: rows of `width` = ceil(W / 8) pixels,
/// `height` = ceil(H / 8) rows, `pitch` bytes apart, top row first, 3 bytes
/// B, G, R per pixel or 1 grey byte when `grey`. The caller reads the size
/// from the header first; it must match. The pixels are exactly the ones
/// libjpeg-turbo gives at 1/8 with fast upsampling; with `coarseColour`,
/// colour sampled at half resolution both ways (4:2:0) is taken from its DC
/// alone, at half the resolution libjpeg-turbo decodes it at, which saves a
/// sixth of the time and is invisible once the picture is reduced twice
/// more. Returns false, leaving `pixels` unspecified, for any other kind of
/// JPEG and for anything damaged or cut short, so that the caller can decode
/// the picture the ordinary way and report the damage as libjpeg sees it.
/// Any thread.
bool pvDecodeJpegDc(const unsigned char* data, size_t size, unsigned char* pixels, int width,
                    int height, int pitch, bool grey, bool coarseColour);

#endif
