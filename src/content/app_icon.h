// The game's own icon, for the desktop's menu and the window: the title logo
// on a square, painted at any size.
#pragma once

#include "render/picture.h"

namespace pm::pictures {

// A square `size` x `size` picture of the logo (size > 0).
Picture paint_app_icon(int size);

}  // namespace pm::pictures
