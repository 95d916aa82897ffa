// The bundled pictures, each drawn from scratch: the board and bubble screens, the glyph
// letters, the two stand-in portraits, the sample players' portraits and the computer's.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "png/png_io.h"

namespace keth::draw {

Canvas DrawBoardPicture();
Canvas DrawBubblePicture();

// The letters A..Z side by side, 6 x 7 pixels each: white capitals five pixels wide and
// six high, with a blank column and row so that letters and lines stay apart.
Canvas DrawGlyphStrip();

// Portrait stand-ins: an empty chair for an empty seat, a shadow figure for a player
// without a portrait of their own.
Canvas DrawEmptySeat();
Canvas DrawNoPortrait();

// A sample player: the name typed to play as them, the portrait file's base name, and
// the portrait rendered in true colour at square pixels (keth-art dithers it down).
struct SamplePlayer {
  std::string name;
  std::string baseName;
};
const std::vector<SamplePlayer>& SamplePlayers();
RgbaImage RenderSampleFace(const std::string& baseName);

// The computer's portrait (a robot), rendered like the sample players'; the game shows it
// for the seat the computer plays, finding the file by its name.
RgbaImage RenderComputerPortrait();

}  // namespace keth::draw
