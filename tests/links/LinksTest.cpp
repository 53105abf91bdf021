/*
 * Follows a tap on the rate and web site buttons from press feedback through the grown-up's gate
 * to the opened link. StoreLinkTest checks the link text alone. LinksTest loads settings from
 * text, catches opened links in a list through the Url hook, and answers the gate by calling its
 * handlers. RateUs and Open are the tapped entries with sound and press, while RateApp and
 * OpenSite go straight to the link step, which lets a test skip the 0.15 s press.
 */
#include <gtest/gtest.h>

#include "links/Rate.h"
#include "links/StoreLink.h"
#include "parents/GateFixture.h"
#include "platform/app/Settings.h"
#include "platform/app/Url.h"
#include "platform/core/SceneLoader.h"
#include "platform/ui/Button.h"
#include "shell/GameManager.h"
#include "shell/ShellFixture.h"
#include "shell/SoundManager.h"

namespace farm {
namespace {

using testing::LogRecorder;
using testing::ShellTest;

// The valid ids have two or more parts joined by dots, each beginning with a letter, with only
// ASCII letters, digits and underscores. A character such as & or # would change the meaning of
// the link the id is appended to, so such an id yields an empty link.
TEST(StoreLinkTest, OnlyApplicationIdsMakeALink) {
  struct Case {
    const char* id;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"com.example.farm", true},
      {"org.kids.Farm_Game2", true},
      {"a.b", true},
      {"", false},
      {"farm", false},
      {"com..farm", false},
      {".com.farm", false},
      {"com.farm.", false},
      {"com.1farm", false},
      {"com.farm game", false},
      {"com.farm/../evil", false},
      {"com.farm&referrer=x", false},
      {"com.farm?id=other", false},
      {"com.farm#x", false},
      {"com.fárm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(IsApplicationId(c.id), c.valid);
    // The flag chooses the form: true gives the store app's market link and ignores the web
    // prefix, false appends the id to that prefix.
    const std::string app = StoreLink(c.id, true, "https://store.example/details?id=");
    const std::string web = StoreLink(c.id, false, "https://store.example/details?id=");
    if (c.valid) {
      EXPECT_EQ(app, std::string("market://details?id=") + c.id);
      EXPECT_EQ(web, std::string("https://store.example/details?id=") + c.id);
    } else {
      EXPECT_EQ(app, "");
      EXPECT_EQ(web, "");
    }
  }
}

class LinksTest : public ShellTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        Settings::Instance().LoadFromTexts({{"links", R"({"applicationId": "com.example.farm",
                       "storeWebUrl": "https://store.example/details?id=",
                       "webSiteUrl": ""})"},
                                            {"parents", R"({"gate": true})"}}));
    // Links land in the list instead of reaching a browser, so a test can count them and see their
    // order.
    Url::SetOpenHook([this](const std::string& url) { opened.push_back(url); });
    WriteClips("Ui", {"RateButton", "WebSiteButton"});
    GoLive();
    sounds = MakeSoundManager({{"Ui", SoundType::UI, {"RateButton", "WebSiteButton"}}});
    // Made inactive so that the sound manager is already set when GameManager becomes active.
    GameObject* g = Make("GameManager", nullptr, false);
    g->AddComponent<GameManager>()->SoundManagerRef = Handle<SoundManager>(sounds);
    g->SetActive(true);
    gate = testing::MakeGate(scene());
  }
  // The clip UI channel 0 started, cleared for the next look.
  std::string UiSound() {
    // The name is read before Stop. Stopping the channel lets a later call tell a new sound from
    // an old one; with nothing started the result is empty, which the blocked-input test relies
    // on.
    std::string name = ClipOn(sounds->AudioSources[0]);
    sounds->AudioSources[0]->Stop();
    return name;
  }
  template <typename T>
  T* MakeButton(const std::string& name) {
    return Make(name)->AddComponent<T>();
  }
  static Vector3 Scale(Component* c) { return c->GetTransform().LocalScale(); }

  SoundManager* sounds = nullptr;
  ParentalGate* gate = nullptr;
  std::vector<std::string> opened;
};

// The storeWebUrl and applicationId from SetUp, joined.
const char* const kStorePage = "https://store.example/details?id=com.example.farm";

TEST_F(LinksTest, RateUsPressesThenAsksAGrownUpBeforeTheStorePage) {
  Rate* rate = MakeButton<Rate>("RateButton");
  rate->RateUs();
  EXPECT_EQ(UiSound(), "RateButton");
  EXPECT_EQ(Scale(rate), Vector3(0.92f, 0.92f, 1));
  EXPECT_FALSE(gate->IsOpen()) << "the gate opened before the press feedback ended";
  // The press is still held at 0.1 s and over at 0.15 s; the gate opens only after the button is
  // back at full size.
  RunFor(0.1);
  EXPECT_EQ(Scale(rate), Vector3(0.92f, 0.92f, 1));
  RunFor(0.05);
  EXPECT_EQ(Scale(rate), Vector3(1, 1, 1));
  ASSERT_TRUE(gate->IsOpen());
  RunFor(1);
  EXPECT_TRUE(opened.empty()) << "the link opened without an answer";
  gate->OnRightAnswer();
  // On the desktop the store's web page stands in for the store app.
  EXPECT_EQ(opened, (std::vector<std::string>{kStorePage}));
}

TEST_F(LinksTest, TwoQuickTapsRunTwoPressesAndAskOneGate) {
  Rate* rate = MakeButton<Rate>("RateButton");
  rate->RateUs();
  Frames(3);
  rate->RateUs();
  RunFor(0.5);
  // Overlapping presses must not add up: a second one that took 0.92 for the resting size would
  // leave the button at 0.92 rather than 1.
  EXPECT_EQ(Scale(rate), Vector3(1, 1, 1));
  ASSERT_TRUE(gate->IsOpen());
  gate->OnRightAnswer();
  // Two taps, but one answer opens one link and leaves no second question waiting.
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_FALSE(gate->IsOpen());
}

// Each way out of the title waits for the grown-up's answer.
TEST_F(LinksTest, ALinkOpensOnlyForTheRightAnswer) {
  ASSERT_TRUE(Settings::Instance().Override("links.webSiteUrl=https://farm.example/"));
  enum class Answer { Right, Wrong, Outside };
  struct Case {
    const char* name;
    bool rate;  // else the web site
    Answer answer;
    std::vector<std::string> opened;
  };
  const std::vector<Case> cases = {
      {"RateRight", true, Answer::Right, {kStorePage}},
      {"RateWrong", true, Answer::Wrong, {}},
      {"RateOutside", true, Answer::Outside, {}},
      {"SiteRight", false, Answer::Right, {"https://farm.example/"}},
      {"SiteWrong", false, Answer::Wrong, {}},
      {"SiteOutside", false, Answer::Outside, {}},
  };
  Rate* rate = MakeButton<Rate>("RateButton");
  OpenURL* site = MakeButton<OpenURL>("WebSiteButton");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    if (c.rate) {
      rate->RateApp();
    } else {
      site->OpenSite();
    }
    // The cases share one gate, so each of them must leave it closed for the next to start from a
    // clean state.
    ASSERT_TRUE(gate->IsOpen());
    EXPECT_TRUE(opened.empty());
    switch (c.answer) {
      case Answer::Right:
        gate->OnRightAnswer();
        break;
      case Answer::Wrong:
        gate->OnWrongAnswer();
        break;
      case Answer::Outside:
        gate->Close();
        break;
    }
    EXPECT_FALSE(gate->IsOpen());
    EXPECT_EQ(opened, c.opened);
  }
}

TEST_F(LinksTest, WithTheGateOffTheLinkOpensAtOnce) {
  ASSERT_TRUE(Settings::Instance().Override("parents.gate=false"));
  Rate* rate = MakeButton<Rate>("RateButton");
  rate->RateApp();
  // No frame has run since RateApp: with the gate off the link opens inside the call.
  EXPECT_FALSE(gate->IsOpen());
  EXPECT_EQ(opened, (std::vector<std::string>{kStorePage}));
}

TEST_F(LinksTest, ButtonsIgnoreTapsWhileInputIsBlocked) {
  Rate* rate = MakeButton<Rate>("RateButton");
  OpenURL* site = MakeButton<OpenURL>("WebSiteButton");
  GameManager::BlockInput();
  rate->RateUs();
  site->Open();
  RunFor(0.5);
  EXPECT_EQ(UiSound(), "");
  EXPECT_EQ(Scale(rate), Vector3(1, 1, 1));
  EXPECT_EQ(Scale(site), Vector3(1, 1, 1));
  EXPECT_TRUE(opened.empty());
  // The block is set through a static call and not on an object of this test, so the test lifts it
  // again itself.
  GameManager::UnblockInput();
}

TEST_F(LinksTest, ABadApplicationIdOpensNothingAndSaysWhy) {
  ASSERT_TRUE(Settings::Instance().Override("links.applicationId=com.farm&x=1"));
  LogRecorder log;
  Rate* rate = MakeButton<Rate>("RateButton");
  rate->RateUs();
  RunFor(0.5);
  // The tap still plays its whole press; the id is rejected before the gate would be asked.
  EXPECT_EQ(Scale(rate), Vector3(1, 1, 1));
  EXPECT_FALSE(gate->IsOpen()) << "nothing to open: no grown-up is asked";
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(
      log.Has("links.applicationId \"com.farm&x=1\" is not an application id", LogLevel::Warning));
}

TEST_F(LinksTest, TheWebSiteButtonOnlySoundsAndPresses) {
  // An address is set on purpose, so that the empty list at the end shows that Open never follows
  // it, not that there was nothing to open.
  ASSERT_TRUE(Settings::Instance().Override("links.webSiteUrl=https://farm.example/"));
  OpenURL* site = MakeButton<OpenURL>("WebSiteButton");
  site->Open();
  EXPECT_EQ(UiSound(), "WebSiteButton");
  EXPECT_EQ(Scale(site), Vector3(0.92f, 0.92f, 1));
  RunFor(0.2);
  EXPECT_EQ(Scale(site), Vector3(1, 1, 1));
  EXPECT_FALSE(gate->IsOpen());
  EXPECT_TRUE(opened.empty());
}

TEST_F(LinksTest, OpenSiteAsksTheGateOnlyForALinkTheUrlServiceOpens) {
  struct Case {
    const char* setting;
    bool asks;
    std::vector<std::string> opened;
  };
  const std::vector<Case> cases = {
      {"", false, {}},
      {"https://farm.example/", true, {"https://farm.example/"}},
      {"javascript:alert(1)", false, {}},
      {"file:///etc/passwd", false, {}},
  };
  OpenURL* site = MakeButton<OpenURL>("WebSiteButton");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    opened.clear();
    ASSERT_TRUE(Settings::Instance().Override(std::string("links.webSiteUrl=") + c.setting));
    site->OpenSite();
    EXPECT_EQ(gate->IsOpen(), c.asks);
    // Also called when the gate stayed closed: an answer then must open nothing, not even the link
    // left from the case before.
    gate->OnRightAnswer();
    EXPECT_EQ(opened, c.opened);
  }
}

TEST_F(LinksTest, AButtonInASceneFileCallsTheComponentByName) {
  std::vector<LoadError> errors;
  // Targets are written as object name, #, component type, and the method is found by its name, so
  // renaming RateUs or Open breaks scene files without a compile error.
  ASSERT_TRUE(SceneLoader::LoadText(scene(), R"({"objects": [
      {"name": "Rate", "components": [{"type": "Rate"},
         {"type": "Button", "PressedScale": 1, "OnClick": [{"target": "Rate#Rate", "method": "RateUs"}]}]},
      {"name": "Site", "components": [{"type": "OpenURL"},
         {"type": "Button", "OnClick": [{"target": "Site#OpenURL", "method": "Open"}]}]}]})",
                                    "links.json", errors))
      << SceneLoader::FormatErrors(errors);
  scene().Go();
  GameObject* rateObject = scene().Find("Rate");
  GameObject* siteObject = scene().Find("Site");
  ASSERT_NE(rateObject, nullptr);
  ASSERT_NE(siteObject, nullptr);
  rateObject->GetComponent<Button>()->OnClick.Invoke();
  EXPECT_EQ(UiSound(), "RateButton");
  siteObject->GetComponent<Button>()->OnClick.Invoke();
  EXPECT_EQ(UiSound(), "WebSiteButton");
  // Passes the 0.15 s press, after which the gate is open for the answer.
  RunFor(0.2);
  gate->OnRightAnswer();
  // The one link is the rate button's; the web site button only made its sound.
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace farm
