/*
 * Ties the cut-scene to the object's active state: OnEnable takes over clock, sound and player
 * controls, and OnDisable gives them back. Update watches the player, so a natural end and a skip
 * follow the same path: playback stops, the parent is deactivated, and OnDisable runs.
 */
#include "menus/VideoPlay.h"

#include "platform/Audio.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "player/PlayerController.h"

REGISTER_COMPONENT(VideoPlay);

void VideoPlay::Reflect(Reflector& r) {
    r.Field("_allUi", _allUi);
    r.Field("_camGame", _camGame);
    r.Field("_noPlayer", _noPlayer);
    r.Field("_andInvokeEvent", _andInvokeEvent);
    r.Field("_events", _events);
    r.Method("PlayScene", &VideoPlay::PlayScene);
    r.Method("SkipScene", &VideoPlay::SkipScene);
}

void VideoPlay::Awake() {
    _camScene = GetComponent<Camera>();
    _videoPlayer = GetComponent<VideoPlayer>();
    // True includes inactive children, so the button may start hidden.
    _skipSceneButton = GetComponentInChildren<Button>(true);
    // Awake runs before OnEnable, which needs these references; without a player the joystick
    // stays unset and is never touched.
    if (!_noPlayer) _joystick = FindObjectOfType<VirtualJoystick>();
}

void VideoPlay::Start() { _skipSceneButton->onClick.AddListener(this, &VideoPlay::SkipScene); }

void VideoPlay::OnEnable() {
    _videoPlayer->Play();
    Time::SetTimeScale(0.0f);
    AudioListener::SetPause(true);
    if (_noPlayer) return;
    _camGame->SetActive(false);
    _allUi->SetActive(false);
    PlayerController::paraMovimento = true;
    _joystick->ResetToCentre();
}

void VideoPlay::Update() {
    if (_videoPlayer->isPlaying()) return;
    // The cut-scene's root goes; that disables this behaviour and resumes the game.
    Transform* parent = transform().parent();
    (parent ? parent->gameObject() : gameObject()).SetActive(false);
}

void VideoPlay::OnDisable() {
    if (VideoPlayer* v = _videoPlayer.get()) v->Stop();
    // Sets normal speed outright rather than restoring the scale in force before the cut-scene.
    Time::SetTimeScale(1.0f);
    AudioListener::SetPause(false);
    if (!_noPlayer) {
        // On a scene change or quit the HUD and the camera may already be gone.
        if (SceneObject* cam = _camGame.get()) cam->SetActive(true);
        if (SceneObject* ui = _allUi.get()) ui->SetActive(true);
        PlayerController::paraMovimento = false;
    }
    // Comes last, so listeners run with clock, sound and controls already restored; a skip fires
    // it too.
    if (_andInvokeEvent) _events.Invoke();
}

void VideoPlay::PlayScene() { _videoPlayer->Play(); }

void VideoPlay::SkipScene() { _videoPlayer->Stop(); }
