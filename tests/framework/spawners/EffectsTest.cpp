/*
 * Checks that a particle effect copied from a hidden template becomes visible, stands at the right
 * place and disappears on time. Each case pairs a way of hiding the template with a function that
 * makes one kind of spawner produce the effect. The shared test body builds the template, calls
 * that function and then searches the whole scene tree, since the copy may sit under a parent.
 * From there it follows the copy through a handle while game time runs past the expected lifetime.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/FrameworkFixture.h"
#include "framework/ItemSpawner.h"
#include "shell/Effects.h"
#include "shell/ProgressDestroy.h"
#include "toolkit/Enemy.h"

namespace farm {
namespace {

using testing::FrameworkTest;

// How a scene keeps an effect template out of sight.
enum class Kept { InactiveItself, UnderInactiveHolder };

// Who spawns the effect: the item spawner (its spawn particles), a tapped pest (its death
// particles) and progress-destroy (its particles left behind), each at its own place.
struct EffectCase {
  // Becomes part of the gtest test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  Kept kept;
  std::function<void(Scene&, GameObject& effect)> spawn;
  // Expected world position of the copy. The template's own z of -7 survives only in the pest
  // cases; in the others the spawner or the call sets z.
  Vector3 at;
  double lifetime;
};

class EffectsTest : public FrameworkTest, public ::testing::WithParamInterface<EffectCase> {
 protected:
  // The effect template "Puff" at z -7, kept as the case says.
  GameObject* MakeTemplate(Kept kept) {
    GameObject* holder = Make("Templates");
    GameObject* puff = Make("Puff", holder, {0, 0, -7});
    if (kept == Kept::InactiveItself) {
      puff->SetActive(false);
    } else {
      holder->SetActive(false);
    }
    return puff;
  }
  // The live copies of the template: objects named like it outside its holder.
  std::vector<GameObject*> Copies() {
    std::vector<GameObject*> out;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
      // A copy keeps the template's name, so the parent is what tells the two apart.
      if (g.Name == "Puff" && !g.IsDestroyed() &&
          !(g.Parent() && g.Parent()->Name == "Templates")) {
        out.push_back(&g);
      }
      for (auto& c : g.Children()) walk(*c);
    };
    for (auto& r : scene().Roots()) walk(*r);
    return out;
  }
};

TEST_P(EffectsTest, ACopyOfAHiddenTemplateShowsWhereItIsSpawnedAndGoesAfterItsLifetime) {
  const EffectCase& c = GetParam();
  GameObject* puff = MakeTemplate(c.kept);
  c.spawn(scene(), *puff);
  std::vector<GameObject*> copies = Copies();
  // Must be fatal, because copies[0] is read next.
  ASSERT_EQ(copies.size(), 1u);
  GameObject* copy = copies[0];
  EXPECT_TRUE(copy->ActiveInHierarchy()) << "the copy shows, whatever the template's flag";
  EXPECT_EQ(copy->GetTransform().Position(), c.at);
  EXPECT_FALSE(puff->ActiveInHierarchy()) << "the template stays hidden";
  // The handle turns false once the object is destroyed, while the raw pointer would dangle after
  // the frames below.
  Handle<GameObject> handle(copy);
  // Looks 0.1 s before and 0.1 s after the end: with a lifetime of 0.8 that is at 0.7 s and 0.9 s.
  RunFor(c.lifetime - 0.1);
  EXPECT_TRUE(handle) << "still showing just before its lifetime ends";
  RunFor(0.2);
  EXPECT_FALSE(handle) << "gone after its lifetime";
}

void BySpawner(Scene& scene, GameObject& effect) {
  GameObject* item = scene.CreateObject("Worm");
  item->SetActive(false);
  GameObject* g = scene.CreateObject("Spawner");
  // Kept inactive while the fields are filled in, so the spawner first becomes active with its
  // full setup.
  g->SetActive(false);
  auto* spawner = g->AddComponent<ItemSpawner>();
  spawner->ItemTemplate = item;
  spawner->SpawnParticles = &effect;
  // In manual mode activation spawns nothing, which leaves SpawnNext below as the only source of
  // an effect.
  spawner->IsSpawnManually = true;
  spawner->Positions = {{1, 2, 0}};
  g->SetActive(true);
  spawner->SpawnNext();
}

void ByPest(Scene& scene, GameObject& effect) {
  GameObject* g = scene.CreateObject("Ladybird");
  g->GetTransform().SetPosition({-1, 0.5f, 0});
  auto* pest = g->AddComponent<Enemy>();
  pest->DeathParticles = &effect.GetTransform();
  pest->OnClick();
}

void ByProgress(Scene& scene, GameObject& effect) {
  GameObject* g = scene.CreateObject("Packet");
  g->GetTransform().SetPosition({0.5f, -0.5f, 0});
  auto* destroy = g->AddComponent<ProgressDestroy>();
  destroy->DestroyParticles = &effect.GetTransform();
  // Replaces the template's z: the copy is expected at (0.5, -0.5, -2), not at -7.
  destroy->OffsetZ = -2;
  destroy->UpdateProgress();
}

void ByHelper(Scene& scene, GameObject& effect) {
  GameObject* place = scene.CreateObject("Hole");
  // Passes a parent, so the copy ends up below the top level and Copies must walk down to it.
  SpawnEffect(effect, {3, 1, -1}, Quaternion::Identity(), place, 0.8f);
}

INSTANTIATE_TEST_SUITE_P(
    Spawners, EffectsTest,
    ::testing::Values(
        EffectCase{"item_spawner_inactive_template",
                   Kept::InactiveItself,
                   BySpawner,
                   {1, 2, -3},
                   ItemSpawner::ParticlesLifetime},
        EffectCase{"item_spawner_template_under_inactive_holder",
                   Kept::UnderInactiveHolder,
                   BySpawner,
                   {1, 2, -3},
                   ItemSpawner::ParticlesLifetime},
        EffectCase{"pest_inactive_template", Kept::InactiveItself, ByPest, {-1, 0.5f, -7}, 1},
        EffectCase{"pest_template_under_inactive_holder",
                   Kept::UnderInactiveHolder,
                   ByPest,
                   {-1, 0.5f, -7},
                   1},
        EffectCase{"progress_destroy_inactive_template",
                   Kept::InactiveItself,
                   ByProgress,
                   {0.5f, -0.5f, -2},
                   1},
        EffectCase{"progress_destroy_template_under_inactive_holder",
                   Kept::UnderInactiveHolder,
                   ByProgress,
                   {0.5f, -0.5f, -2},
                   1},
        EffectCase{"spawn_effect_under_a_parent", Kept::InactiveItself, ByHelper, {3, 1, -1}, 0.8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
