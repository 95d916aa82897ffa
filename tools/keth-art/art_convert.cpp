// Nearest-colour mapping, Floyd-Steinberg dithering and resampling onto the 16 EGA
// colours; all arithmetic is in plain RGB, where the palette's levels are evenly spaced.
#include "art_convert.h"

#include <algorithm>
#include <cmath>

namespace keth::art {
namespace {

float Channel(std::uint32_t colour, int shift) {
  return static_cast<float>((colour >> shift) & 0xFF);
}

// One row or column of samples: `count` values `stride` floats apart.
struct Line {
  const float* data;
  int count;
  std::size_t stride;
  float operator[](int i) const { return data[static_cast<std::size_t>(i) * stride]; }
};

// Value of output sample i of `outCount` when a line shrinks: the mean over the source
// interval the sample covers, partial source samples weighted by their share.
float AreaSample(const Line& in, int i, int outCount) {
  const double scale = static_cast<double>(in.count) / outCount;
  const double from = i * scale;
  const double to = from + scale;
  double sum = 0;
  for (int s = static_cast<int>(from); s < in.count && s < to; ++s) {
    const double share = std::min<double>(s + 1, to) - std::max<double>(s, from);
    if (share > 0) sum += share * in[s];
  }
  return static_cast<float>(sum / scale);
}

// Value of output sample i when a line grows: linear interpolation between the two
// source samples nearest to the output sample's centre.
float LinearSample(const Line& in, int i, int outCount) {
  const double centre = (i + 0.5) * in.count / outCount - 0.5;
  const double clamped = std::clamp(centre, 0.0, static_cast<double>(in.count - 1));
  const int left = static_cast<int>(clamped);
  const int right = std::min(left + 1, in.count - 1);
  const double t = clamped - left;
  return static_cast<float>(in[left] * (1 - t) + in[right] * t);
}

float Resample(const Line& in, int i, int outCount) {
  return outCount <= in.count ? AreaSample(in, i, outCount) : LinearSample(in, i, outCount);
}

RgbImage ResizeWidth(const RgbImage& image, int width) {
  RgbImage out{width, image.height, std::vector<float>(std::size_t{3} * width * image.height)};
  for (int y = 0; y < image.height; ++y) {
    for (int channel = 0; channel < 3; ++channel) {
      const Line line{image.at(0, y) + channel, image.width, 3};
      for (int x = 0; x < width; ++x) out.at(x, y)[channel] = Resample(line, x, width);
    }
  }
  return out;
}

RgbImage ResizeHeight(const RgbImage& image, int height) {
  RgbImage out{image.width, height, std::vector<float>(std::size_t{3} * image.width * height)};
  const std::size_t stride = std::size_t{3} * image.width;
  for (int x = 0; x < image.width; ++x) {
    for (int channel = 0; channel < 3; ++channel) {
      const Line line{image.at(x, 0) + channel, image.height, stride};
      for (int y = 0; y < height; ++y) out.at(x, y)[channel] = Resample(line, y, height);
    }
  }
  return out;
}

// Adds `weight` times the error to the pixel (x, y) of the working picture, if it exists.
void Spread(RgbImage& work, int x, int y, const float error[3], float weight) {
  if (x < 0 || x >= work.width || y >= work.height) return;
  float* pixel = work.at(x, y);
  for (int c = 0; c < 3; ++c) pixel[c] += error[c] * weight;
}

// Quantises pixel (x, y) of the working picture and hands its error on to the
// neighbours ahead of it; `step` is +1 on left-to-right rows and -1 on the others.
std::uint8_t DitherPixel(RgbImage& work, int x, int y, int step) {
  float* pixel = work.at(x, y);
  float value[3];
  for (int c = 0; c < 3; ++c) value[c] = std::clamp(pixel[c], 0.0f, 255.0f);
  const int index = NearestColour(value[0], value[1], value[2]);
  const std::uint32_t chosen = kEgaPalette[index];
  const float error[3] = {value[0] - Channel(chosen, 16), value[1] - Channel(chosen, 8),
                          value[2] - Channel(chosen, 0)};
  Spread(work, x + step, y, error, 7.0f / 16);
  Spread(work, x - step, y + 1, error, 3.0f / 16);
  Spread(work, x, y + 1, error, 5.0f / 16);
  Spread(work, x + step, y + 1, error, 1.0f / 16);
  return static_cast<std::uint8_t>(index);
}

}  // namespace

RgbImage FromRgba(const RgbaImage& image) {
  RgbImage out{image.width, image.height,
               std::vector<float>(std::size_t{3} * image.width * image.height)};
  for (std::size_t i = 0; i < static_cast<std::size_t>(image.width) * image.height; ++i) {
    const float alpha = image.rgba[i * 4 + 3] / 255.0f;
    for (int c = 0; c < 3; ++c) out.rgb[i * 3 + c] = image.rgba[i * 4 + c] * alpha;
  }
  return out;
}

int NearestColour(float r, float g, float b) {
  int best = 0;
  float bestDistance = 0;
  for (int index = 0; index < 16; ++index) {
    const float dr = r - Channel(kEgaPalette[index], 16);
    const float dg = g - Channel(kEgaPalette[index], 8);
    const float db = b - Channel(kEgaPalette[index], 0);
    const float distance = dr * dr + dg * dg + db * db;
    if (index == 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

IndexedImage QuantiseNearest(const RgbImage& image) {
  IndexedImage out{image.width, image.height,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(image.width) * image.height)};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const float* p = image.at(x, y);
      out.pixels[static_cast<std::size_t>(y) * image.width + x] =
          static_cast<std::uint8_t>(NearestColour(p[0], p[1], p[2]));
    }
  }
  return out;
}

IndexedImage QuantiseDithered(const RgbImage& image) {
  RgbImage work = image;
  IndexedImage out{image.width, image.height,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(image.width) * image.height)};
  for (int y = 0; y < image.height; ++y) {
    const bool forward = y % 2 == 0;
    for (int i = 0; i < image.width; ++i) {
      const int x = forward ? i : image.width - 1 - i;
      out.pixels[static_cast<std::size_t>(y) * image.width + x] =
          DitherPixel(work, x, y, forward ? 1 : -1);
    }
  }
  return out;
}

RgbImage Resize(const RgbImage& image, int width, int height) {
  if (image.width == width && image.height == height) return image;
  return ResizeHeight(ResizeWidth(image, width), height);
}

RgbImage FromIndexed(const IndexedImage& image) {
  RgbImage out{image.width, image.height,
               std::vector<float>(std::size_t{3} * image.width * image.height)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint32_t colour = kEgaPalette[image.pixels[i] & 15];
    out.rgb[i * 3] = Channel(colour, 16);
    out.rgb[i * 3 + 1] = Channel(colour, 8);
    out.rgb[i * 3 + 2] = Channel(colour, 0);
  }
  return out;
}

}  // namespace keth::art
