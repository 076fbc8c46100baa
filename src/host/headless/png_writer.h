// PNG files of a rendered picture, through libpng.
#pragma once

#include <string>

#include "host/render/render.h"

// False with a reason when the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
