#pragma once
// A scripted trigger volume: on entry (or the interact press inside it, or the scene's start)
// switches objects on and off, may move the player and turn the camera, change scene and
// remove itself.
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/UI.h"

class GlobalEventTrigger final : public Behaviour {
public:
    Ref<Transform> _player;
    Ref<Button> _interactableButton;
    bool _isColliding = false;
    bool _interactable = false;
    bool _destroyObj = false;
    bool _changeScene = false;
    std::string _nextSceneName;
    bool _onStart = false;
    bool _changePlayerOrCam = false;
    bool _changePlayerPos = false;
    bool _changePlayerPosRotCam = false;
    float _newCamRotation = 0.0f;
    Vector3 _newPlayerPosition{};
    Vector3 _newPlayerRotation{};  // Euler angles in degrees
    std::vector<Ref<SceneObject>> _objectsOn;
    std::vector<Ref<SceneObject>> _objectsOff;

    void Reflect(Reflector& r) override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Fires the trigger's actions.
    void ChangePlayerOrCam();
    // Each interact press: fires while the player is inside.
    void HandleInteragirChanged(bool newValue);

private:
    bool subscribed_ = false;
};
