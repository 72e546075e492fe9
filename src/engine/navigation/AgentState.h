#pragma once
// What the navigation system keeps of each agent: its place in the crowd, its path and the
// crowd's copy of its parameters. Written by engine/navigation only.
#include "platform/Navigation.h"

class NavigationSystem;

struct NavMeshAgent::State {
    int crowdIndex_ = -1;  // slot in the crowd; -1 while off the mesh
    bool registered_ = false;
    NavigationSystem* system_ = nullptr;  // the system it is registered with (asked every frame)
    bool hasPath_ = false;
    bool hasTarget_ = false;     // a destination is wanted (also while its path is planned)
    bool arrived_ = false;       // stopped short of the target: the path was dropped, the target kept
    Vector3 arrivedAt_{};        // the destination when it stopped
    float arrivedDistance_ = 0;  // and how far from it
    bool onLink_ = false;
    Vector3 destination_{};
    Vector3 plannedTarget_{};  // where the last full plan went
    Vector3 velocity_{};
    Vector3 lastWritten_{};  // where the agent last put the transform
    float pace_ = 0.0f;      // this step's pace and whether it holds the agent (Advance)
    bool held_ = false;
    float appliedSpeed_ = -1.0f;  // the crowd's copy of the parameters, to update them on change
    float appliedRadius_ = -1.0f;
    float appliedHeight_ = -1.0f;
    float appliedAcceleration_ = -1.0f;
    Ref<OffMeshLink> currentLink_;
    Ref<Animator> animator_;  // the object's animator, whose clips set the pace
};
