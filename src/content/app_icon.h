// The game's own icon, for the desktop's menu and the window: a claw over a
// mochi on a rounded square, painted at any size.
#pragma once

#include "render/picture.h"

namespace pm::pictures {

// A square `size` x `size` picture of the icon (size > 0).
Picture paint_app_icon(int size);

}  // namespace pm::pictures
