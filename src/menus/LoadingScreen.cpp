/*
 * Start takes the scene name from the carried-data holder and hands it to a routine that polls the
 * load once a frame, so the holder must be filled before this scene opens.
 */
#include "menus/LoadingScreen.h"

#include "menus/TempDataManager.h"
#include "platform/Services.h"

REGISTER_COMPONENT(LoadingScreen);

void LoadingScreen::Reflect(Reflector& r) {
    r.Field("loadingSlider", loadingSlider);
    r.Field("nextScene", nextScene);
}

void LoadingScreen::Start() {
    Application::SetTargetFrameRate(30);
    nextScene = TempDataManager::instance->_nextSceneName;
    if (nextScene.empty()) {
        Debug::LogError("Nome da cena não especificado para carregamento.");
        return;
    }
    StartRoutine(LoadSceneAsync(nextScene));
}

Routine LoadingScreen::LoadSceneAsync(std::string scene) {
    // The routine owns its copy of the name, which stays valid across suspensions.
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(scene);
    op->allowSceneActivation = false;
    while (!op->isDone()) {
        // The load stops at 0.9 while its activation is held back: that is the full bar.
        float progress = Mathf::Clamp01(op->progress() / 0.9f);
        loadingSlider->SetValue(progress);
        // Raw progress 0.45 shows as 0.5; 0.9 shows as 1 and releases activation.
        if (progress >= 1.0f) op->allowSceneActivation = true;
        co_await NextFrame();
    }
}
