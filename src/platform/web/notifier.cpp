#include "platform/notifier.h"

namespace pm {

namespace {
constexpr const char* kNone = "a web page shows no desktop notifications";
}

bool desktop_notifier_available(std::string& error) {
  error = kNone;
  return false;
}

bool show_on_desktop(const DesktopNotice&, std::string& error) {
  error = kNone;
  return false;
}

}  // namespace pm
