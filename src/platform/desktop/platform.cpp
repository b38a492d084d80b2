/*
 * Supplies the desktop's platform traits as one shared constant object.
 */
#include "platform/platform.h"

namespace pm {

const PlatformTraits& platform_traits() {
  static const PlatformTraits desktop{.name = "desktop"};
  return desktop;
}

}  // namespace pm
