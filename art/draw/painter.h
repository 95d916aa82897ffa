// The painter of the true-colour portraits: soft shaded shapes laid one over another like
// a studio photograph, rendered at four times the portrait's width; keth-art then resizes
// and dithers the render to the 16 EGA colours. Coordinates are in picture widths: x 0..1,
// y 0..kAspect downward; distances are signed, negative inside a shape.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "png/png_io.h"

namespace keth::draw::paint {

// 90 x 76 EGA pixels show as 90 x 104 square pixels (an EGA pixel is 0.729 as wide as
// it is high); the render keeps those proportions at four times the width.
inline constexpr int kRenderWidth = 360;
inline constexpr int kRenderHeight = 417;
inline constexpr double kAspect = static_cast<double>(kRenderHeight) / kRenderWidth;
inline constexpr double kPixel = 1.0 / kRenderWidth;

struct Colour {
  double r, g, b;
};

inline Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Colour Scale(Colour c, double k) {
  return {c.r * k, c.g * k, c.b * k};
}

// Distance to an ellipse, good near its edge.
inline double EllipseDistance(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  const double k = std::sqrt(dx * dx + dy * dy);
  return (k - 1) * std::min(rx, ry);
}

// Distance to the segment from (ax, ay) to (bx, by).
inline double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double px = x - ax, py = y - ay, ux = bx - ax, uy = by - ay;
  const double t = std::clamp((px * ux + py * uy) / (ux * ux + uy * uy), 0.0, 1.0);
  return std::hypot(px - ux * t, py - uy * t);
}

// Distance to a box around (cx, cy) with half sides hx and hy and corners rounded with
// radius r (r at most the smaller half side).
inline double RoundedBoxDistance(double x, double y, double cx, double cy, double hx, double hy,
                                 double r) {
  const double qx = std::abs(x - cx) - hx + r, qy = std::abs(y - cy) - hy + r;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

// How much of a render pixel a shape covers, from its distance: a soft edge 1.5 pixels
// wide.
inline double Coverage(double distance) {
  return std::clamp(0.5 - distance / (1.5 * kPixel), 0.0, 1.0);
}

// One pixel being painted: each layer is a coverage and a colour laid over what is there.
struct Pixel {
  double x, y;
  Colour colour;
  void Lay(double coverage, Colour c) { colour = Mix(colour, c, coverage); }
};

// Brightness of a point on a shaded ellipsoid, lit from the upper left and the front.
inline double Shade(double x, double y, double cx, double cy, double rx, double ry) {
  const double nx = (x - cx) / rx, ny = (y - cy) / ry;
  const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
  const double light = std::max(0.0, -0.45 * nx - 0.5 * ny + 0.74 * nz);
  return 0.42 + 0.7 * light;
}

// The picture the painter gives for the centre of every render pixel.
inline RgbaImage Render(const std::function<Colour(double x, double y)>& painter) {
  RgbaImage image{kRenderWidth, kRenderHeight,
                  std::vector<std::uint8_t>(std::size_t{4} * kRenderWidth * kRenderHeight)};
  for (int y = 0; y < kRenderHeight; ++y) {
    for (int x = 0; x < kRenderWidth; ++x) {
      const Colour c = painter((x + 0.5) * kPixel, (y + 0.5) * kPixel);
      std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * kRenderWidth + x) * 4];
      out[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0, 255.0));
      out[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0, 255.0));
      out[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0, 255.0));
      out[3] = 255;
    }
  }
  return image;
}

}  // namespace keth::draw::paint
