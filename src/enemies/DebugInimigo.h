#pragma once
// A health label over an enemy, turned the way the camera looks.
#include "platform/Behaviour.h"
#include "platform/UI.h"

class Aldroks;
class AldrokMotoserra;

class DebugInimigo final : public Behaviour {
public:
    Ref<Aldroks> aldroks;
    Ref<AldrokMotoserra> gnm;
    Ref<Transform> cameraTransform;
    Ref<Text> vidaInimigoText;
    bool aldrokM = false;  // show the chainsaw enemy's health

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
};
