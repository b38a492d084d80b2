/*
 * Both calls return the same fixed refusal, and the notice is ignored.
 */
#include "platform/notifier.h"

namespace pm {

namespace {
const Refusal kNone{"a web page shows no desktop notifications"};
}

Result<> desktop_notifier_available() { return kNone; }
Result<> show_on_desktop(const DesktopNotice&) { return kNone; }

}  // namespace pm
