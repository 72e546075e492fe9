#pragma once
// A cut-scene: while its object is active the video plays full screen, the game clock and the
// game's sound stop and (when the scene has a player) the HUD, the game camera and movement
// are held. When the video ends or is skipped, its parent goes inactive and everything resumes.
#include "platform/Behaviour.h"
#include "platform/Camera.h"
#include "platform/UI.h"
#include "platform/Video.h"

class VideoPlay final : public Behaviour {
public:
    Ref<SceneObject> _allUi;    // the in-game HUD
    Ref<SceneObject> _camGame;  // the game camera
    bool _noPlayer = false;     // no player here: HUD, camera, movement and joystick stay alone
    bool _andInvokeEvent = false;
    EventList _events;  // fired when the video ends, if _andInvokeEvent

    void Reflect(Reflector& r) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    // Plays the video (scene-bound controls).
    void PlayScene();
    // The skip button: stops the video; the next frame ends the cut-scene.
    void SkipScene();

    [[nodiscard]] VideoPlayer* videoPlayer() const { return _videoPlayer.get(); }

private:
    Ref<Camera> _camScene;
    Ref<VideoPlayer> _videoPlayer;
    Ref<Button> _skipSceneButton;
    Ref<VirtualJoystick> _joystick;
};
