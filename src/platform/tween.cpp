/*
 * Accepts tween requests but moves nothing and keeps no record of them: move and rotate return id
 * 0, the callback is never called, and running() stays 0.
 */
#include "platform/tween.h"

// Placeholder until the tween facility lands.
namespace pm {
struct Tweens::Tween {};
Tweens::Tweens(Engine& engine) : engine_(engine) {}
Tweens::~Tweens() = default;
Tweens::Id Tweens::move(GameObject&, const Vec3&, float, Space, std::function<void()>, Ease) { return 0; }
Tweens::Id Tweens::rotate(GameObject&, const Vec3&, float, Space, std::function<void()>, Ease) { return 0; }
void Tweens::kill(Id) {}
void Tweens::kill_all(const GameObject&) {}
void Tweens::advance(float) {}
void Tweens::clear() {}
std::size_t Tweens::running() const { return 0; }
}  // namespace pm
