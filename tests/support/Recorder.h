#pragma once
// A behaviour that writes down every call-back it gets, for tests of the frame's order.
#include <string>
#include <vector>

#include "platform/Behaviour.h"

class Recorder : public Behaviour {
public:
    static std::vector<std::string>& Calls();
    std::string label = "r";

    void Reflect(Reflector& r) override { r.Field("label", label); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& what) { Calls().push_back(label + "." + what); }
};
