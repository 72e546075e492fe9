/*
 * Besides the reflected method, three routes lead to ChangePlayerOrCam: Start when _onStart is
 * set, entry when _interactable is not, and the interact event while _isColliding is true. The
 * actions then run in a fixed order: objects, player, scene change, removal. _isColliding is set
 * on entry and cleared on exit or when the trigger itself moves the player.
 */
#include "world/GlobalEventTrigger.h"

#include "menus/TempDataManager.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "player/Cam.h"
#include "player/GlobalPlayerInput.h"

void GlobalEventTrigger::Reflect(Reflector& r) {
    r.Field("_player", _player);
    r.Field("_interactableButton", _interactableButton);
    r.Field("_isColliding", _isColliding);
    r.Field("_interactable", _interactable);
    r.Field("_destroyObj", _destroyObj);
    r.Field("_changeScene", _changeScene);
    r.Field("_nextSceneName", _nextSceneName);
    r.Field("_onStart", _onStart);
    r.Field("_changePlayerOrCam", _changePlayerOrCam);
    r.Field("_changePlayerPos", _changePlayerPos);
    r.Field("_changePlayerPosRotCam", _changePlayerPosRotCam);
    r.Field("_newCamRotation", _newCamRotation);
    r.Field("_newPlayerPosition", _newPlayerPosition);
    r.Field("_newPlayerRotation", _newPlayerRotation);
    r.Field("_objectsOn", _objectsOn);
    r.Field("_objectsOff", _objectsOff);
    r.Method("ChangePlayerOrCam", &GlobalEventTrigger::ChangePlayerOrCam);
}

void GlobalEventTrigger::Start() {
    if (_onStart) ChangePlayerOrCam();
    GlobalPlayerInput::OnInteragirChanged.Add(this, &GlobalEventTrigger::HandleInteragirChanged);
    subscribed_ = true;
}

void GlobalEventTrigger::OnDestroy() {
    // An object destroyed before its Start has run was never added to the event, so there is
    // nothing to remove.
    if (subscribed_) GlobalPlayerInput::OnInteragirChanged.Remove(this, &GlobalEventTrigger::HandleInteragirChanged);
}

void GlobalEventTrigger::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    // Set before the actions run, since a move of the player clears it again; the other way round
    // he would still count as inside after being moved away.
    _isColliding = true;
    if (_interactable)
        _interactableButton->gameObject().SetActive(true);
    else
        ChangePlayerOrCam();
}

void GlobalEventTrigger::OnTriggerExit(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    _isColliding = false;
    if (_interactableButton) _interactableButton->gameObject().SetActive(false);
}

void GlobalEventTrigger::HandleInteragirChanged(bool) {
    // The interact event is shared by all triggers, so this flag is what limits a press to the one
    // the player stands in. The value passed is not read.
    if (_isColliding) ChangePlayerOrCam();
}

void GlobalEventTrigger::ChangePlayerOrCam() {
    for (auto& o : _objectsOn)
        if (auto* obj = o.get()) obj->SetActive(true);
    // Runs after the switching on, so an object in both lists ends up inactive.
    for (auto& o : _objectsOff)
        if (auto* obj = o.get()) obj->SetActive(false);
    if (_changePlayerOrCam) {
        // The mover follows its transform; it is off while the player is put in place.
        auto* mover = _player->gameObject().GetComponent<CharacterController>();
        if (mover) mover->SetEnabled(false);
        // The plain move wins when both flags are set. It takes _newPlayerPosition as a world
        // position, whereas the other branch takes the same field relative to the player's parent
        // and also sets his rotation and the camera input.
        if (_changePlayerPos) {
            _isColliding = false;
            _player->SetPosition(_newPlayerPosition);
        } else if (_changePlayerPosRotCam) {
            _isColliding = false;
            _player->SetLocalPosition(_newPlayerPosition);
            _player->SetLocalEulerAngles(_newPlayerRotation);
            Cam::_xInput = _newCamRotation;
        }
        if (mover) mover->SetEnabled(true);
    }
    if (_changeScene) {
        // The holder is a class-wide value, not a link of this trigger: it can be gone when the
        // game is closing during a cut-scene that ends in a scene change.
        if (TempDataManager* holder = TempDataManager::instance.get()) {
            // The target's name is stored before the load is requested, because the scene loaded
            // here is the fixed "Tela Load" and not the target itself.
            holder->_nextSceneName = _nextSceneName;
            SceneManager::LoadScene("Tela Load");
        } else {
            Debug::LogWarning("Sem TempDataManager: troca de cena para " + _nextSceneName + " ignorada.");
        }
    }
    if (_destroyObj) Destroy(gameObject());
}

REGISTER_COMPONENT(GlobalEventTrigger);
