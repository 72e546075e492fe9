#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "combat/SistemaMunicao.h"
#include "menus/LoadingScreen.h"
#include "menus/TelaGameOver.h"
#include "menus/TempDataManager.h"
#include "support/TestWorld.h"

namespace {

// A content folder of its own: "Tela Load" with a holder bound for "Alvo", and "Alvo" with a
// holder of other values and the game-over screen. "Alvo" is padded to 128 KiB, so the loader,
// which reads 64 KiB a frame, reports 0.45 after its first frame.
class SceneFlow : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() / ("aldeia_sceneflow_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "scenes");
        Write("build.json", R"({"scenes": [{"name": "Tela Load", "file": "scenes/load.scene.json"},
                                         {"name": "Alvo", "file": "scenes/alvo.scene.json"}]})");
        Write("scenes/load.scene.json", R"({"objects": [
          {"name": "Dados", "components": [{"type": "TempDataManager", "_nextSceneName": "Alvo",
                                            "_balasNoPente": 7, "_balaReserva": 20, "_sensiGeral": 0.4}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Barra", "components": [{"type": "UIRect"}, {"type": "Slider"}]}]},
          {"name": "Load", "components": [{"type": "LoadingScreen", "loadingSlider": {"ref": "Canvas/Barra"}}]}]})");
        std::string alvo = R"({"objects": [
          {"name": "Dados", "components": [{"type": "TempDataManager", "_nextSceneName": "Outra",
                                            "_balasNoPente": 99, "_balaReserva": 99}]},
          {"name": "GameOver", "components": [{"type": "Canvas"}], "children": [
            {"name": "Reiniciar", "components": [{"type": "UIRect"}, {"type": "Button"}]}]},
          {"name": "Tela", "components": [{"type": "TelaGameOver",
                                           "reiniciarButton": {"ref": "GameOver/Reiniciar"}}]},
          {"name": "Pistola", "components": [{"type": "SistemaMunicao", "ativado": true}]}]})";
        alvo.resize(128 * 1024, ' ');
        Write("scenes/alvo.scene.json", alvo);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel, std::ios::binary) << text; }

    std::filesystem::path dir;
};

TEST_F(SceneFlow, LoadingScreenFillsTheBarThenTheTargetReplacesIt) {
    TestWorld w(dir);
    w->LoadScene(0);
    w.Step();  // "Tela Load" is in; the load of "Alvo" begins on its first frame
    EXPECT_EQ(Application::targetFrameRate(), 30);
    Slider& bar = *w.Find("Canvas/Barra")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(bar.value(), 0.0f);
    w.Step();  // the platform reports 0.45: half the bar
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
    w.Step();  // 0.9: full, and the activation is let through
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Tela Load");
    w.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Alvo");
    EXPECT_EQ(w.Find("Canvas"), nullptr);

    // The first holder came along; the one placed in "Alvo" gave way, and its values with it.
    ASSERT_TRUE(TempDataManager::instance);
    EXPECT_EQ(TempDataManager::instance->_balasNoPente, 7);
    EXPECT_EQ(TempDataManager::instance->_nextSceneName, "Alvo");
    w.Step();
    EXPECT_EQ(w->FindObjectsOfType<TempDataManager>().size(), 1u);
}

TEST_F(SceneFlow, RestartReloadsTheSceneAndKeepsWhatTheHolderCarriesNow) {
    TestWorld w(dir);
    w->LoadScene(0);
    w.StepFrames(5);
    ASSERT_EQ(SceneManager::GetActiveScene().name, "Alvo");
    SceneObject* before = w.Find("Tela");
    // The carried handgun came in with the holder's 7 and 20; two shots and a pick-up since.
    auto* pistola = w.Find("Pistola")->GetComponent<SistemaMunicao>();
    EXPECT_EQ(pistola->balasNoPente, 7);
    pistola->Disparar();
    pistola->Disparar();
    pistola->ColetarBalas(6);
    w.Step();  // the store hands its counts to the holder each frame
    w.Find("GameOver/Reiniciar")->GetComponent<Button>()->Click();
    w.Step();  // directly, not through the loading screen
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Alvo");
    EXPECT_NE(w.Find("Tela"), before);
    w.Step();
    EXPECT_EQ(w->FindObjectsOfType<TempDataManager>().size(), 1u);
    pistola = w.Find("Pistola")->GetComponent<SistemaMunicao>();
    EXPECT_EQ(pistola->balasNoPente, 5);
    EXPECT_EQ(pistola->balasReserva, 26);
    EXPECT_FLOAT_EQ(TempDataManager::instance->_sensiGeral, 0.4f);
}

TEST_F(SceneFlow, NoSceneNameLeavesTheLoadingScreenWithItsErrorLine) {
    TestWorld w(dir);
    w.AddObjects(R"({"objects": [
      {"name": "Dados", "components": [{"type": "TempDataManager"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Barra", "components": [{"type": "UIRect"}, {"type": "Slider", "value": 0.25}]}]},
      {"name": "Load", "components": [{"type": "LoadingScreen", "loadingSlider": {"ref": "Canvas/Barra"}}]}]})");
    w.StepFrames(5);
    EXPECT_EQ(w.Log().Lines(LogLevel::Error),
              std::vector<std::string>{"Nome da cena não especificado para carregamento."});
    EXPECT_FLOAT_EQ(w.Find("Canvas/Barra")->GetComponent<Slider>()->value(), 0.25f);
    EXPECT_NE(w.Find("Load"), nullptr);
    EXPECT_EQ(Application::targetFrameRate(), 30);
}

}  // namespace

namespace {

TEST(ShippedLoadingScreen, TakesTheGameToTheSceneTheHolderNames) {
    TestWorld w;
    w.AddObjects(R"({"objects": [{"name": "Dados", "components": [{"type": "TempDataManager",
                                                                   "_nextSceneName": "Menu"}]}]})");
    w->LoadScene(w->BuildIndexOf("Tela Load"));
    for (int i = 0; i < 20 && SceneManager::GetActiveScene().name != "Menu"; ++i) w.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
    EXPECT_TRUE(TempDataManager::instance);
}

}  // namespace
