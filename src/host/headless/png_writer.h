// PNG files of a rendered picture, through libpng.
#pragma once

#include <cstdint>
#include <string>

#include "host/render/render.h"

// The PNG file's bytes, for a writer that puts them where it may. False with
// a reason when the picture cannot be encoded.
bool EncodePng(const Picture& picture, std::string& png, std::string& error);

// False with a reason when the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);

// Packed 8-bit pixels, row by row from the top: R, G, B (and A when `alpha`).
// The art tools' pictures go out through this too.
bool WritePngPixels(const std::string& path, int width, int height, bool alpha,
                    const uint8_t* pixels, std::string& error);
