#pragma once
// The clip libraries of the project's procedural figures, made in code as library JSON so a
// controller names them in "clipLibraries" like any other library.
//
// "humanoid" poses the parts of RigBuilder's humanoid (Hips, Spine, Chest, Neck, Head,
// ArmL/ArmR, ForearmL/R, HandL/R, LegL/R, ShinL/R, FootL/R). Loops: Idle, IdleAtEase, Walk (feet strike at
// 0 and 0.5), Run (same), Crouch, Climb, AimPistol, AimShotgun, KnifeAim, Stun, Burn, Taunt,
// ChainsawHold, ChainsawWalk, Cutting. Once: Shoot, ShootShotgun, Reload, KnifeAttack, Throw,
// Kick, Jump, JumpDown, Hurt, HurtHead, HurtArmL, HurtArmR, HurtLegL, HurtLegR, Kicked, Die,
// DieForward, Fall, GetUp, Blast, DodgeLeft, DodgeRight, StepLeft, StepRight, Attack,
// AttackLeft, Stab, ChainsawAttack, ChainsawStart, Turn.
// "quadruped" poses RigBuilder's cow (Body, Neck, Head, LegFL/FR/BL/BR, Tail): Idle, Walk,
// Moo, Graze.
#include <string>

class RigClips final {
public:
    // The library's JSON text by name, or empty when there is no such built-in library.
    [[nodiscard]] static std::string Library(const std::string& name);
};
