// True-colour head-and-shoulders portraits of the sample players, painted with soft
// shaded shapes like a studio photograph (see painter.h).
#include "painter.h"
#include "pictures.h"

namespace keth::draw {
namespace {

using namespace paint;

// Paints a portrait one pixel at a time. RenderSampleFace picks a FaceSpec by base name and hands
// Render a function that runs Paint at each pixel centre; Paint sends a Pixel through the layer
// functions, from the backdrop to the glasses and earrings. Each layer measures signed distances
// to its shapes, turns them into coverage and blends its colour over what is there, so the order
// of calls decides what hides what. On distances, max intersects shapes, min joins them and
// negation turns one inside out.
enum class Hair { Long, Bald, Afro, Short, Bun };

// SpecFor fills this by position, so the order of the fields matters: swapping two colours or two
// flags still compiles and gives a different face.
struct FaceSpec {
  Colour backdrop, skin, hair, clothes, eyes, lips;
  Hair style;
  bool beard, moustache, glasses, earrings, collar;
  double headWidth;  // half the head's width
};

constexpr double kHeadX = 0.5, kHeadY = 0.5, kHeadRy = 0.285;

void PaintBackdrop(Pixel& p, const FaceSpec& f) {
  const double vignette = std::hypot(p.x - 0.35, (p.y - 0.3) / kAspect);
  p.colour = Scale(f.backdrop, std::clamp(1.15 - vignette * 0.9, 0.35, 1.1));
}

void PaintHairBehind(Pixel& p, const FaceSpec& f) {
  if (f.style == Hair::Long) {
    // The second term cuts the ellipse off above y 0.32; PaintHairTop supplies the hair above
    // that.
    const double d = std::max(EllipseDistance(p.x, p.y, 0.5, 0.62, 0.32, 0.46), 0.32 - p.y);
    p.Lay(Coverage(d), Scale(f.hair, Shade(p.x, p.y, 0.5, 0.55, 0.4, 0.6)));
  } else if (f.style == Hair::Afro) {
    const double d = EllipseDistance(p.x, p.y, 0.5, 0.4, 0.35, 0.3);
    p.Lay(Coverage(d), Scale(f.hair, 0.6 + 0.4 * Shade(p.x, p.y, 0.5, 0.4, 0.4, 0.35)));
  } else if (f.style == Hair::Bun) {
    const double d = EllipseDistance(p.x, p.y, 0.5, 0.17, 0.12, 0.09);
    p.Lay(Coverage(d), Scale(f.hair, Shade(p.x, p.y, 0.5, 0.17, 0.14, 0.11)));
  }
}

void PaintBody(Pixel& p, const FaceSpec& f) {
  // The neck has no lower limit, because the body laid next covers it from y 0.86 down at the
  // centre.
  const double neck = std::max(std::abs(p.x - 0.5) - 0.085, 0.7 - p.y);
  p.Lay(Coverage(neck), Scale(f.skin, 0.62 + 0.25 * (p.x < 0.5)));
  const double body = EllipseDistance(p.x, p.y, 0.5, 1.22, 0.5, 0.36);
  p.Lay(Coverage(body), Scale(f.clothes, Shade(p.x, p.y, 0.5, 1.2, 0.55, 0.4) + 0.1));
  if (f.collar) {
    const double left = SegmentDistance(p.x, p.y, 0.42, 0.86, 0.5, 0.98) - 0.03;
    const double right = SegmentDistance(p.x, p.y, 0.58, 0.86, 0.5, 0.98) - 0.03;
    p.Lay(Coverage(std::min(left, right)), Colour{235, 235, 230});
  }
}

void PaintHead(Pixel& p, const FaceSpec& f) {
  const double rx = f.headWidth;
  // Ears go on before the head, which then hides their inner halves.
  for (double side : {-1.0, 1.0}) {
    const double ear = EllipseDistance(p.x, p.y, kHeadX + side * rx, 0.5, 0.035, 0.06);
    p.Lay(Coverage(ear), Scale(f.skin, 0.75));
  }
  // Narrows the oval below its centre without a step: the factor starts at 1 there, is 0.91
  // halfway down and 0.82 at the chin, so a half width of 0.2 becomes 0.182 halfway.
  const double jaw = p.y > kHeadY ? 1 - 0.18 * (p.y - kHeadY) / kHeadRy : 1;
  const double head = EllipseDistance(p.x, p.y, kHeadX, kHeadY, rx * jaw, kHeadRy);
  p.Lay(Coverage(head), Scale(f.skin, Shade(p.x, p.y, kHeadX, kHeadY - 0.03, rx, kHeadRy)));
  for (double side : {-1.0, 1.0}) {
    const double cheek = EllipseDistance(p.x, p.y, kHeadX + side * 0.11, 0.61, 0.05, 0.035);
    p.Lay(0.25 * Coverage(cheek), Colour{230, 90, 80});
  }
}

void PaintEyes(Pixel& p, const FaceSpec& f) {
  for (double side : {-1.0, 1.0}) {
    const double ex = kHeadX + side * 0.085, ey = 0.47;
    const double brow =
        SegmentDistance(p.x, p.y, ex - 0.05, ey - 0.045 + 0.008 * side, ex + 0.05, ey - 0.05) -
        0.012;
    p.Lay(Coverage(brow), Scale(f.hair, 0.7));
    const double white = EllipseDistance(p.x, p.y, ex, ey, 0.042, 0.021);
    p.Lay(Coverage(white), Colour{240, 240, 235});
    const double iris = std::max(EllipseDistance(p.x, p.y, ex, ey, 0.019, 0.019), white);
    p.Lay(Coverage(iris), f.eyes);
    p.Lay(Coverage(std::max(EllipseDistance(p.x, p.y, ex, ey, 0.009, 0.009), white)),
          Colour{10, 10, 10});
    // The absolute value turns the filled ellipse into an outline 0.004 to either side of its
    // edge; the max in the next line keeps only the part under ey + 0.004.
    const double lid = std::abs(EllipseDistance(p.x, p.y, ex, ey + 0.004, 0.044, 0.024)) - 0.004;
    p.Lay(Coverage(std::max(lid, ey + 0.004 - p.y)), Scale(f.skin, 0.35));
  }
}

void PaintNoseAndMouth(Pixel& p, const FaceSpec& f) {
  const double ridge = SegmentDistance(p.x, p.y, 0.515, 0.5, 0.525, 0.59) - 0.012;
  p.Lay(0.35 * Coverage(ridge), Scale(f.skin, 0.55));
  for (double side : {-1.0, 1.0}) {
    const double nostril = EllipseDistance(p.x, p.y, 0.5 + side * 0.025, 0.6, 0.013, 0.008);
    p.Lay(0.8 * Coverage(nostril), Scale(f.skin, 0.35));
  }
  // y grows downward, so subtracting 6 times the squared offset lifts the corners: 0.69 in the
  // middle, about 0.661 at 0.07 to either side.
  const double smile = 0.69 + 12 * (p.x - 0.5) * (p.x - 0.5) * -0.5;
  // Zero inside the lips and positive outside; the mouth line uses it to fade to 0.6 where it runs
  // past them onto the skin.
  const double lips = std::max(EllipseDistance(p.x, p.y, 0.5, 0.69, 0.065, 0.022), 0.0);
  p.Lay(Coverage(EllipseDistance(p.x, p.y, 0.5, 0.69, 0.065, 0.022)), f.lips);
  const double line = std::max(std::abs(p.y - smile) - 0.004, std::abs(p.x - 0.5) - 0.07);
  p.Lay(Coverage(line) * (lips <= 0 ? 1 : 0.6), Scale(f.lips, 0.4));
}

void PaintBeard(Pixel& p, const FaceSpec& f) {
  if (f.beard) {
    const double beard =
        std::max(EllipseDistance(p.x, p.y, 0.5, 0.66, f.headWidth * 0.95, 0.18), 0.6 - p.y);
    const double mouth = EllipseDistance(p.x, p.y, 0.5, 0.69, 0.06, 0.022);
    // The negated mouth cuts a hole in the beard, since the lips are already painted and would
    // vanish under it.
    p.Lay(Coverage(std::max(beard, -mouth)),
          Scale(f.hair, 0.55 + 0.45 * Shade(p.x, p.y, 0.5, 0.62, 0.3, 0.25)));
  }
  if (f.moustache) {
    const double m = std::max(EllipseDistance(p.x, p.y, 0.5, 0.655, 0.075, 0.024), 0.64 - p.y);
    p.Lay(Coverage(m), Scale(f.hair, 0.8));
  }
}

// The hair on top of the head, down to a hairline that falls towards the temples.
void PaintHairTop(Pixel& p, const FaceSpec& f) {
  const double dx = (p.x - kHeadX) / f.headWidth;
  const double shade = Shade(p.x, p.y, kHeadX, 0.42, f.headWidth + 0.04, 0.33);
  if (f.style == Hair::Bald) {
    // Leaves only a fringe at the sides: with a headWidth of 0.215, hair starts about 0.221 from
    // the centre and ends at 0.235, and the 0.4 - p.y term drops what lies above y 0.4.
    const double sides = std::max(EllipseDistance(p.x, p.y, kHeadX, 0.44, f.headWidth + 0.02, 0.2),
                                  0.06 - std::abs(p.x - kHeadX) + f.headWidth * 0.75);
    p.Lay(Coverage(std::max(sides, 0.4 - p.y)), Scale(f.hair, shade));
    return;
  }
  // dx is 0 at the centre and 1 or -1 at the sides of the head, so short hair ends at y 0.33 in
  // the middle and 0.43 at the temples; the other styles that get here end 0.02 lower.
  const double hairline = 0.33 + 0.1 * dx * dx + (f.style == Hair::Short ? 0.0 : 0.02);
  const double cap = EllipseDistance(p.x, p.y, kHeadX, 0.43, f.headWidth + 0.03, 0.245);
  p.Lay(Coverage(std::max(cap, p.y - hairline)), Scale(f.hair, 0.5 + 0.6 * shade));
}

void PaintExtras(Pixel& p, const FaceSpec& f) {
  if (f.glasses) {
    for (double side : {-1.0, 1.0}) {
      const double ring =
          std::abs(EllipseDistance(p.x, p.y, 0.5 + side * 0.085, 0.475, 0.06, 0.045));
      p.Lay(Coverage(ring - 0.006), Colour{30, 25, 25});
    }
    p.Lay(Coverage(SegmentDistance(p.x, p.y, 0.475, 0.47, 0.525, 0.47) - 0.005),
          Colour{30, 25, 25});
  }
  if (f.earrings) {
    for (double side : {-1.0, 1.0}) {
      const double ring = EllipseDistance(p.x, p.y, 0.5 + side * f.headWidth, 0.585, 0.016, 0.016);
      p.Lay(Coverage(ring), Colour{250, 210, 60});
    }
  }
}

// PaintBackdrop must come first, as it assigns the colour outright where the later layers blend
// into it.
Colour Paint(double x, double y, const FaceSpec& f) {
  Pixel p{x, y, {}};
  PaintBackdrop(p, f);
  PaintHairBehind(p, f);
  PaintBody(p, f);
  PaintHead(p, f);
  PaintEyes(p, f);
  PaintNoseAndMouth(p, f);
  PaintBeard(p, f);
  PaintHairTop(p, f);
  PaintExtras(p, f);
  return p.colour;
}

// A name without a branch gets the last face, which is how MEI is drawn; a new player needs a
// branch or will share it.
FaceSpec SpecFor(const std::string& baseName) {
  if (baseName == "ELEANOR") {
    return {{40, 120, 130},
            {240, 190, 160},
            {180, 70, 25},
            {40, 150, 70},
            {40, 120, 60},
            {210, 60, 70},
            Hair::Long,
            false,
            false,
            false,
            false,
            false,
            0.2};
  }
  if (baseName == "HUGO") {
    return {{120, 35, 45},
            {230, 175, 140},
            {235, 235, 235},
            {110, 60, 30},
            {60, 90, 160},
            {190, 90, 90},
            Hair::Bald,
            true,
            true,
            true,
            false,
            true,
            0.215};
  }
  if (baseName == "AMARA") {
    return {{50, 80, 170}, {125, 72, 45}, {25, 18, 18}, {235, 180, 40}, {50, 30, 20},
            {150, 60, 60}, Hair::Afro,    false,        false,          false,
            true,          false,         0.2};
  }
  if (baseName == "VIKTOR") {
    return {{130, 130, 140},
            {215, 160, 120},
            {75, 42, 20},
            {60, 90, 200},
            {70, 50, 30},
            {180, 90, 80},
            Hair::Short,
            false,
            true,
            false,
            false,
            true,
            0.215};
  }
  return {{170, 90, 150}, {235, 185, 150}, {20, 20, 30}, {200, 60, 120}, {40, 30, 20},
          {200, 60, 90},  Hair::Bun,       false,        false,          false,
          true,           false,           0.195};
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid.
// WriteSampleConfig cuts base names to 8 characters, so keep them within that.
const std::vector<SamplePlayer>& SamplePlayers() {
  static const std::vector<SamplePlayer> players = {{"ELEANOR", "ELEANOR"},
                                                    {"HUGO", "HUGO"},
                                                    {"AMARA", "AMARA"},
                                                    {"VIKTOR", "VIKTOR"},
                                                    {"MEI", "MEI"}};
  return players;
}

RgbaImage RenderSampleFace(const std::string& baseName) {
  const FaceSpec face = SpecFor(baseName);
  // Capturing face by reference works because Render makes its calls before it returns.
  return Render([&face](double x, double y) { return Paint(x, y, face); });
}

}  // namespace keth::draw
