/*
 * Simulates short-lived sprites thrown out from the object's position. Emit adds particles with a
 * random angle and speed, Update ages and moves them and drops the expired ones, and Draw emits
 * one quad for each that is visible. Positions are kept in world space, so particles already in
 * flight do not follow the object when it moves.
 */
#include "platform/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteBatch.h"

namespace platform {

FARM_REGISTER_COMPONENT(ParticleBurst);

void ParticleBurst::Describe(Schema<ParticleBurst>& s) {
  s.Field("Sprite", &ParticleBurst::Sprite)
      .Field("Color", &ParticleBurst::Color)
      .Field("Count", &ParticleBurst::Count)
      .Field("Lifetime", &ParticleBurst::Lifetime)
      .Field("SpeedMin", &ParticleBurst::SpeedMin)
      .Field("SpeedMax", &ParticleBurst::SpeedMax)
      .Field("AngleMin", &ParticleBurst::AngleMin)
      .Field("AngleMax", &ParticleBurst::AngleMax)
      .Field("Gravity", &ParticleBurst::Gravity)
      .Field("StartSize", &ParticleBurst::StartSize)
      .Field("EndSize", &ParticleBurst::EndSize)
      .Field("StartAlpha", &ParticleBurst::StartAlpha)
      .Field("EndAlpha", &ParticleBurst::EndAlpha)
      .Field("PlayOnEnable", &ParticleBurst::PlayOnEnable)
      .Field("MaxParticles", &ParticleBurst::MaxParticles)
      .Field("SortingOrder", &ParticleBurst::SortingOrder)
      .Method("Emit", &ParticleBurst::Emit)
      .Method("Play", &ParticleBurst::Play)
      .Method("Clear", &ParticleBurst::Clear);
}

void ParticleBurst::OnEnable() {
  Renderable::OnEnable();
  if (PlayOnEnable) Play();
}

void ParticleBurst::OnDisable() {
  Renderable::OnDisable();
  // Live particles are dropped, so enabling the object again does not resume an old burst.
  particles_.clear();
}

void ParticleBurst::Emit(int count) {
  // Limits the live total, not each call: with MaxParticles 100 and 90 alive, Emit(30) adds 10. A
  // negative maximum counts as 0.
  int room = std::max(MaxParticles, 0) - static_cast<int>(particles_.size());
  count = std::min(count, room);
  if (count <= 0) return;
  Vector3 origin = GetTransform().Position();
  particles_.reserve(particles_.size() + count);
  for (int i = 0; i < count; ++i) {
    // Angles are set in degrees, counted from the world's x axis towards y, and converted for cos
    // and sin.
    float angle = Random::Range(AngleMin, AngleMax) * Deg2Rad;
    float speed = Random::Range(SpeedMin, SpeedMax);
    particles_.push_back(
        {{origin.x, origin.y}, {std::cos(angle) * speed, std::sin(angle) * speed}, 0});
  }
}

void ParticleBurst::Update() {
  if (particles_.empty()) return;
  float dt = Time::DeltaTime();
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity changes before position, so this frame's gravity already affects this frame's move.
    // Positive Gravity pulls towards lower y.
    p.velocity.y -= Gravity * dt;
    p.position = p.position + p.velocity * dt;
  }
  // Runs after ageing, so a particle that reaches Lifetime in this update is not drawn again. With
  // Lifetime 0 all go at the first update.
  std::erase_if(particles_, [this](const Particle& p) { return p.age >= Lifetime; });
}

void ParticleBurst::Draw(RenderContext& ctx) {
  const platform::Sprite* s = Sprite.Get();
  if (!s || particles_.empty()) return;
  SDL_Texture* texture = SpriteAtlas::Instance().Texture(*s);
  if (!texture) return;
  Vector3 scale = GetTransform().LossyScale();
  Bounds2D local = s->LocalBounds();
  // Only the object's scale is applied, not its rotation. The absolute value keeps a negative
  // scale from swapping the quad's corners.
  float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
  const SDL_FPoint uv[4] = {{s->U0, s->V0}, {s->U1, s->V0}, {s->U1, s->V1}, {s->U0, s->V1}};
  for (const Particle& p : particles_) {
    // The share of life used up. A Lifetime of 0 or less goes straight to the end values instead
    // of dividing by zero.
    float t = Lifetime > 0 ? std::clamp(p.age / Lifetime, 0.0f, 1.0f) : 1.0f;
    float size = Mathf::LerpUnclamped(StartSize, EndSize, t);
    // With alpha going from 1 to 0, t 0.25 and Color.a 0.8, this gives 0.75 * 0.8 = 0.6. The
    // unclamped blend is enough because t is already within 0 to 1.
    float alpha = Mathf::LerpUnclamped(StartAlpha, EndAlpha, t) * Color.a;
    // The sprite's bounds are scaled around its own origin: -0.5 to 0.5 at size 2 and scale 1, for
    // a particle at x 3, spans 2 to 4.
    float x0 = p.position.x + local.Min.x * size * sx, x1 = p.position.x + local.Max.x * size * sx;
    float y0 = p.position.y + local.Min.y * size * sy, y1 = p.position.y + local.Max.y * size * sy;
    if (alpha <= 0 || size <= 0) continue;
    SDL_Color color{ColorByte(Color.r), ColorByte(Color.g), ColorByte(Color.b), ColorByte(alpha)};
    SDL_Vertex* v = ctx.batch->AddQuad(texture);
    // The corners follow the order of uv, with V0 at the higher world y; changing one order
    // without the other would flip or twist the sprite.
    v[0] = {ctx.WorldToOutput(x0, y1), color, uv[0]};
    v[1] = {ctx.WorldToOutput(x1, y1), color, uv[1]};
    v[2] = {ctx.WorldToOutput(x1, y0), color, uv[2]};
    v[3] = {ctx.WorldToOutput(x0, y0), color, uv[3]};
  }
}

}  // namespace platform
