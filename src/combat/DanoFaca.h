#pragma once
// The knife's damage volume: the hit sound during a knife attack, and damage to breakables.
#include "platform/Audio.h"
#include "platform/Behaviour.h"

class DanoFaca final : public Behaviour {
public:
    Ref<AudioSource> audioSource;

    void Reflect(Reflector& r) override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;

    // Both flip on every knife-aim notification, whatever it carries.
    void HandleMiraFChanged(bool newValue);
    void HandleAtaqueFChanged(bool newValue);

    static constexpr int kDanoQuebraveis = 5;

private:
    bool miraF = false;
    bool ataqueF = false;
};
