#pragma once
// The loading-screen scene ("Tela Load"): loads the scene named in the carried-data holder
// behind a progress bar, then lets it replace the loading screen.
#include <string>

#include "platform/Behaviour.h"
#include "platform/UI.h"

class LoadingScreen final : public Behaviour {
public:
    Ref<Slider> loadingSlider;  // private in the design; scene data
    std::string nextScene;      // taken from the holder on the first frame

    void Reflect(Reflector& r) override;
    void Start() override;

private:
    Routine LoadSceneAsync(std::string scene);
};
