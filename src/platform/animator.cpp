/*
 * The setters ignore their input, and parameter() reports no value for any name.
 */
#include "platform/animator.h"

// Placeholder until the animator lands.
namespace pm {
void Animator::describe(TypeBuilder<Animator>&) {}
void Animator::set_bool(std::string_view, bool) {}
void Animator::set_trigger(std::string_view) {}
void Animator::reset_trigger(std::string_view) {}
std::optional<bool> Animator::parameter(std::string_view) const { return std::nullopt; }
// Returned by reference, so the string is static to outlive the call.
const std::string& Animator::state() const { static const std::string none; return none; }
void register_animation_types(Registry& registry) { registry.add<Animator>(); }
}  // namespace pm
