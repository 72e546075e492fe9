// The sound page of the shipped menu, as a player uses it: Options, Som, drag a slider. The
// volume is heard at once, kept in the store, and back on the sliders and in the mixer after a
// restart; a store without the keys gives full volume.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "menus/OpcoesSom.h"
#include "menus/TempDataManager.h"
#include "platform/Audio.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

struct Store {
    fs::path path =
        fs::temp_directory_path() / ("aldeia_som_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    Store() { fs::remove(path); }
    ~Store() { fs::remove(path); }
};

class VolumeOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { ClassWide::Neutral(); }
    void TearDown() override { ClassWide::Neutral(); }

    static void OpenMenu(TestWorld& w) {
        TempDataManager::instance = nullptr;
        w->LoadScene(w->BuildIndexOf("Menu"));
        w.StepFor(3.5f);  // logo, then the prompt
    }
    static SceneObject& Ui(TestWorld& w, const std::string& path) {
        // Through the transforms: hidden pages are found too.
        Transform* t = w.Find("Canvas")->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    static void Tap(TestWorld& w, Vector2 at) {
        w.Touch(3, TouchPhase::Began, at);
        w.Step();
        w.Touch(3, TouchPhase::Ended, at);
        w.Step();
    }
    static void TapOn(TestWorld& w, const std::string& path) {
        SceneObject& o = Ui(w, path);
        ASSERT_TRUE(o.activeInHierarchy()) << path;
        Tap(w, ScreenRectOf(o).center());
    }
    // Through the screens a player takes to the sound page.
    static void ToSoundPage(TestWorld& w) {
        TapOn(w, "Toque");
        TapOn(w, "_obj_MenuButtonsUI/_obj_MenuInicialUI/Opcoes");
        TapOn(w, "_obj_MenuButtonsUI/_obj_ConfigUI/_obj_OpcoesUI/Som");
    }
    static Slider& SliderOf(TestWorld& w, const char* name) {
        return *Ui(w, std::string("_obj_MenuButtonsUI/_obj_ConfigUI/_obj_SomUI/") + name).GetComponent<Slider>();
    }
    // Touches the slider at `fraction` of its length.
    static void Drag(TestWorld& w, const char* name, float fraction) {
        Rect r = ScreenRectOf(SliderOf(w, name).gameObject());
        Tap(w, {r.x + r.width * fraction, r.y + r.height / 2});
    }
};

TEST_F(VolumeOptionsTest, SlidersSetTheBusesAtOnceAndSurviveARestart) {
    Store store;
    {
        TestWorld w({}, store.path.string());
        OpenMenu(w);
        // Nothing stored: full volume everywhere.
        for (AudioBus b : {AudioBus::Music, AudioBus::Effects, AudioBus::Voices})
            EXPECT_EQ(AudioMixer::BusVolume(b), 1.0f);
        ToSoundPage(w);
        SceneObject& page = Ui(w, "_obj_MenuButtonsUI/_obj_ConfigUI/_obj_SomUI");
        EXPECT_TRUE(page.activeInHierarchy());
        EXPECT_FALSE(Ui(w, "_obj_MenuButtonsUI/_obj_ConfigUI/_obj_OpcoesUI").activeInHierarchy());
        for (const char* s : {"Musica", "Efeitos", "Vozes"}) EXPECT_FLOAT_EQ(SliderOf(w, s).value(), 1.0f) << s;

        struct Case {
            const char* slider;
            const char* key;
            AudioBus bus;
            float at;
        };
        const Case cases[] = {{"Musica", OpcoesSom::MusicaKey, AudioBus::Music, 0.25f},
                              {"Efeitos", OpcoesSom::EfeitosKey, AudioBus::Effects, 0.6f},
                              {"Vozes", OpcoesSom::VozesKey, AudioBus::Voices, 0.0f}};
        for (const Case& c : cases) {
            Drag(w, c.slider, c.at);
            EXPECT_NEAR(AudioMixer::BusVolume(c.bus), c.at, 0.02f) << c.slider;
            Preferences onDisk(store.path.string());
            EXPECT_NEAR(onDisk.GetFloat(c.key, -1), c.at, 0.02f) << c.slider << ": not kept in the store";
        }
        EXPECT_EQ(AudioMixer::BusVolume(AudioBus::Interface), 1.0f) << "the interface has no slider";
        // Back closes the page: the next visit to Options starts at the chooser.
        TapOn(w, "_obj_MenuButtonsUI/_obj_BackButtonUI");
        EXPECT_FALSE(page.activeSelf());
        TapOn(w, "_obj_MenuButtonsUI/_obj_MenuInicialUI/Opcoes");
        EXPECT_FALSE(page.activeInHierarchy());
        EXPECT_TRUE(Ui(w, "_obj_MenuButtonsUI/_obj_ConfigUI/_obj_OpcoesUI").activeInHierarchy());
    }
    // A new run with the same store: the mixer and the sliders start where they were left.
    TestWorld w({}, store.path.string());
    OpenMenu(w);
    EXPECT_NEAR(AudioMixer::BusVolume(AudioBus::Music), 0.25f, 0.02f);
    EXPECT_NEAR(AudioMixer::BusVolume(AudioBus::Effects), 0.6f, 0.02f);
    EXPECT_NEAR(AudioMixer::BusVolume(AudioBus::Voices), 0.0f, 0.02f);
    ToSoundPage(w);
    EXPECT_NEAR(SliderOf(w, "Musica").value(), 0.25f, 0.02f);
    EXPECT_NEAR(SliderOf(w, "Vozes").value(), 0.0f, 0.02f);
}

TEST_F(VolumeOptionsTest, AStoreWithOtherKeysOrBadValuesGivesSafeVolumes) {
    Store store;
    {
        Preferences p(store.path.string());
        p.SetFloat("Scrollbar", 0.7f);         // the rules' keys stay as they are
        p.SetFloat(OpcoesSom::EfeitosKey, 7);  // a hand-edited store
        p.SetFloat(OpcoesSom::VozesKey, -1);
        ASSERT_TRUE(p.Save());
    }
    TestWorld w({}, store.path.string());
    OpenMenu(w);
    EXPECT_EQ(AudioMixer::BusVolume(AudioBus::Music), 1.0f);
    EXPECT_EQ(AudioMixer::BusVolume(AudioBus::Effects), 1.0f);
    EXPECT_EQ(AudioMixer::BusVolume(AudioBus::Voices), 0.0f);
    EXPECT_FLOAT_EQ(w->prefs().GetFloat("Scrollbar", 0), 0.7f);
}

}  // namespace
