/*
 * Builds a figure below a scene object from its Rig settings: first a tree of named joints, then
 * what is drawn on them. A humanoid gets one skinned mesh bound to its joints plus primitives for
 * a weapon, while a cow is made of primitives hung on its joints. Children are looked up by name
 * before any are made, so objects from scene data or a clone are reused rather than doubled. The
 * joints have to exist before the skinned mesh is bound, because its bones are found by name. The
 * choice of colours and look is separate from the building and needs only the settings and a path.
 */
#include "engine/animation/RigBuilder.h"

#include <algorithm>

#include "engine/render/FigureMesh.h"
#include "platform/Rendering.h"
#include "platform/World.h"

namespace {

const Color kMetal{0.55f, 0.57f, 0.60f, 1};
const Color kDark{0.10f, 0.10f, 0.11f, 1};
const Color kWood{0.42f, 0.28f, 0.14f, 1};
const Color kOrange{0.85f, 0.40f, 0.10f, 1};
const Color kPink{0.90f, 0.62f, 0.62f, 1};
const Color kHorn{0.88f, 0.84f, 0.72f, 1};

// Depth first: a child is tested before its own descendants, and a whole branch is searched before
// the next sibling. The first match wins, `t` itself is not tested, and null means no descendant
// has the name.
Transform* FindBelow(Transform& t, const std::string& name) {
    for (Transform* c : t.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* d = FindBelow(*c, name)) return d;
    }
    return nullptr;
}

// Takes positions and sizes written for a figure of standard height and multiplies them by one
// scale. With scale 0.5, a joint written at y 0.95 lands at 0.475.
class Maker {
public:
    Maker(SceneObject& root, float scale) : root_(root), w_(root.world()), s_(scale) {}

    // A joint: the scene data's own if it has one of that name, else a new child of `parent`.
    Transform& Joint(Transform& parent, const char* name, Vector3 pos, Vector3 euler = {}) {
        // The search starts at the root, not at `parent`, so a joint that sits elsewhere in the
        // scene data is found and moved under the right parent instead of being made twice.
        Transform* t = FindBelow(root_.transform(), name);
        if (!t)
            t = &w_.CreateObject(name, &parent).transform();
        else if (t->parent() != &parent)
            t->SetParent(&parent, false);
        // Position and rotation are set on reused joints too, so every build starts from the same
        // rest pose; a joint's own scale is left as it was.
        t->SetLocalPosition(pos * s_);
        t->SetLocalRotation(Quaternion::Euler(euler));
        return *t;
    }

    // A primitive under a joint, made once (a clone already carries it).
    void Mesh(Transform& joint, const std::string& name, const char* mesh, Vector3 size, Vector3 pos, Color color,
              const char* texture = "", Vector3 euler = {}) {
        // Only direct children count, and an existing one is left wholly unchanged: a new colour,
        // size or scale does not reach it. Names therefore have to differ under one joint, or the
        // second primitive is dropped.
        for (Transform* c : joint.children())
            if (c->gameObject().name() == name) return;
        SceneObject& o = w_.CreateObject(name, &joint);
        o.transform().SetLocalPosition(pos * s_);
        o.transform().SetLocalRotation(Quaternion::Euler(euler));
        // The size goes on the primitive's own object, not on the joint, so the joint's other
        // children are not stretched by it.
        o.transform().SetLocalScale(size * s_);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.material().color = color;
        r.material().texture = texture;
    }

private:
    SceneObject& root_;
    World& w_;
    float s_;
};

void Weapon(Maker& m, Transform& grip, const std::string& kind, const std::string& where) {
    // Along the grip's +z: out of the fist, down the arm's line.
    if (kind == "pistol") {
        m.Mesh(grip, "PistolBody", "Cube", {0.04f, 0.06f, 0.20f}, {0, 0.03f, 0.06f}, kDark, "metal");
        m.Mesh(grip, "PistolGrip", "Cube", {0.035f, 0.10f, 0.045f}, {0, -0.02f, -0.01f}, kDark);
    } else if (kind == "shotgun") {
        // The cylinder's length is its y size, so turning it 90 degrees about x lays it along the
        // grip's z. The other cylinders in a weapon use the same turn.
        m.Mesh(grip, "ShotgunBarrel", "Cylinder", {0.04f, 0.30f, 0.04f}, {0, 0.03f, 0.32f}, kMetal, "metal",
               {90, 0, 0});
        m.Mesh(grip, "ShotgunStock", "Cube", {0.05f, 0.09f, 0.32f}, {0, 0, -0.08f}, kWood, "planks");
    } else if (kind == "knife") {
        m.Mesh(grip, "KnifeHandle", "Cylinder", {0.03f, 0.05f, 0.03f}, {0, 0, 0.0f}, kDark, "", {90, 0, 0});
        m.Mesh(grip, "KnifeBlade", "Cube", {0.01f, 0.04f, 0.20f}, {0, 0, 0.15f}, kMetal, "metal");
    } else if (kind == "axe") {
        m.Mesh(grip, "AxeHandle", "Cylinder", {0.035f, 0.32f, 0.035f}, {0, 0, 0.26f}, kWood, "bark", {90, 0, 0});
        m.Mesh(grip, "AxeHead", "Cube", {0.025f, 0.18f, 0.12f}, {0, 0.07f, 0.54f}, kMetal, "metal");
    } else if (kind == "sickle") {
        m.Mesh(grip, "SickleHandle", "Cylinder", {0.03f, 0.10f, 0.03f}, {0, 0, 0.08f}, kWood, "bark", {90, 0, 0});
        m.Mesh(grip, "SickleBlade", "Cube", {0.01f, 0.03f, 0.22f}, {0, 0.08f, 0.24f}, kMetal, "metal", {-40, 0, 0});
        m.Mesh(grip, "SickleTip", "Cube", {0.01f, 0.03f, 0.14f}, {0, 0.17f, 0.16f}, kMetal, "metal", {-110, 0, 0});
    } else if (kind == "trident") {
        m.Mesh(grip, "TridentShaft", "Cylinder", {0.03f, 0.75f, 0.03f}, {0, 0, 0.35f}, kWood, "bark", {90, 0, 0});
        m.Mesh(grip, "TridentBar", "Cube", {0.22f, 0.02f, 0.02f}, {0, 0, 1.10f}, kMetal, "metal");
        // Gives TridentProng0 to TridentProng2 at x -0.1, 0 and 0.1. The number keeps the names
        // apart, since Mesh skips a name already present.
        for (int i = -1; i <= 1; ++i)
            m.Mesh(grip, "TridentProng" + std::to_string(i + 1), "Cube", {0.015f, 0.015f, 0.18f},
                   {0.1f * static_cast<float>(i), 0, 1.19f}, kMetal, "metal");
    } else if (kind == "chainsaw") {
        m.Mesh(grip, "ChainsawBody", "Cube", {0.18f, 0.20f, 0.34f}, {0, 0, 0.08f}, kOrange);
        m.Mesh(grip, "ChainsawBar", "Cube", {0.03f, 0.10f, 0.60f}, {0, 0, 0.52f}, kMetal, "metal");
        m.Mesh(grip, "ChainsawHandle", "Cube", {0.03f, 0.14f, 0.03f}, {0, 0.14f, 0.02f}, kDark);
    } else if (!kind.empty()) {
        // An empty kind means bare hands and adds nothing; any other unmatched name is refused,
        // with the object's path in the message.
        throw SceneDataError(where + ": Rig.weapon: unknown weapon \"" + kind + "\"");
    }
}

uint32_t PathSeed(const std::string& path) {
    uint32_t h = 2166136261u;  // FNV-1a: the same village path gives the same person every run
    // The cast stops bytes above 127 from being sign-extended where char is signed, which would
    // change the hash between platforms. The unsigned multiplication wraps, as the hash expects.
    for (char c : path) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// The child carrying a skinned body part, made when the scene data has none.
SkinnedMeshRenderer& PartRenderer(World& w, Transform& parent, const std::string& name) {
    SceneObject* o = nullptr;
    for (Transform* c : parent.children())
        if (c->gameObject().name() == name) o = &c->gameObject();
    if (!o) o = &w.CreateObject(name, &parent);
    // A renderer that is already there is returned as it stands, keeping its texture; only a newly
    // added one is given "cloth".
    if (auto* smr = o->GetComponent<SkinnedMeshRenderer>()) return *smr;
    // A plain primitive left there by older scene data would show inside the body.
    if (auto* mr = o->GetComponent<MeshRenderer>()) mr->SetEnabled(false);
    auto& smr = o->AddComponent<SkinnedMeshRenderer>();
    smr.material().texture = "cloth";
    return smr;
}

void Figure(SceneObject& root, const Rig& r, float bulk) {
    FigureLook look = RigBuilder::LookOf(r, root.path());
    look.height = r.height;
    look.bulk = bulk;
    if (r.look == "villager") FigureMeshes::PrepareVillagers(look.height, look.bulk);
    const auto fm = FigureMeshes::Get(look);
    std::vector<Ref<Transform>> bones;
    // The order of Joints("humanoid") becomes the bone order for the renderers, so changing that
    // list renumbers the bones. Each lookup relies on Humanoid having made the joints first.
    for (const std::string& j : RigBuilder::Joints("humanoid")) bones.emplace_back(FindBelow(root.transform(), j));
    const auto binds = FigureMeshes::BindPoses(look.height, look.bulk);
    const auto colours = FigureMeshes::RegionColors(look);
    // Gives a renderer the shared bones, bind poses and colours, and resets its local transform,
    // overwriting any offset or scale from scene data.
    auto bind = [&](SkinnedMeshRenderer& smr, std::shared_ptr<const MeshData> mesh,
                    std::shared_ptr<const MeshData> far) {
        smr.SetMesh(std::move(mesh));
        smr.farMesh = std::move(far);
        smr.bones = bones;
        smr.bindPoses = binds;
        smr.regionColors = colours;
        smr.transform().SetLocalPosition(Vector3::zero());
        smr.transform().SetLocalRotation(Quaternion::identity());
        smr.transform().SetLocalScale(Vector3::one());
    };
    SkinnedMeshRenderer& body = PartRenderer(root.world(), root.transform(), "Figura");
    if (r.separateHead) {
        // The head apart (on the Head joint's "HeadMesh"), so it can be hidden on its own.
        Transform* head = FindBelow(root.transform(), "Head");
        // `head` is used without a null check: Humanoid creates the Head joint before it calls
        // Figure.
        SkinnedMeshRenderer& h = PartRenderer(root.world(), *head, "HeadMesh");
        bind(body, fm->body, nullptr);
        bind(h, fm->head, nullptr);
        // Bones are found from the root: the head's renderer sits below its joint, so its
        // object's own place is the joint's; the palette is in world space either way.
    } else {
        bind(body, fm->mesh, fm->far);
    }
}

// Proportions are for a height of 1.8. Going down a leg, 0.95 - 0.06 - 0.43 - 0.40 puts the foot
// joint 0.06 above the root; the head joint is at 1.60. Parents are made before children, and the
// mesh comes last.
void Humanoid(SceneObject& root, const Rig& r) {
    // The same floor as in LookOf, so shoulder and hip offsets match the bulk given to the mesh.
    // Bulk moves joints sideways only.
    const float b = std::max(0.3f, r.bulk);
    Maker m(root, std::max(0.05f, r.height) / 1.8f);
    Transform& top = root.transform();

    // Joints only: the body is one skinned mesh over them (Figure).
    Transform& hips = m.Joint(top, "Hips", {0, 0.95f, 0});
    Transform& spine = m.Joint(hips, "Spine", {0, 0.10f, 0});
    Transform& chest = m.Joint(spine, "Chest", {0, 0.24f, 0});
    Transform& neck = m.Joint(chest, "Neck", {0, 0.23f, 0});
    m.Joint(neck, "Head", {0, 0.08f, 0});

    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const float x = left ? -1.0f : 1.0f;
        Transform& arm = m.Joint(chest, (left ? "ArmL" : "ArmR"), {0.23f * b * x, 0.20f, 0});
        Transform& fore = m.Joint(arm, (left ? "ForearmL" : "ForearmR"), {0, -0.29f, 0});
        Transform& hand = m.Joint(fore, (left ? "HandL" : "HandR"), {0, -0.27f, 0});
        // The grip's +z runs out of the fist along the arm, so an arm raised forward aims it.
        Transform& grip = m.Joint(hand, (left ? "GripL" : "GripR"), {0, -0.08f, 0}, {90, 0, 0});
        // True on exactly one of the two passes, so one hand gets the weapon, though both hands
        // get a grip joint.
        if (left == r.leftHand) Weapon(m, grip, r.weapon, root.path());

        Transform& leg = m.Joint(hips, (left ? "LegL" : "LegR"), {0.10f * b * x, -0.06f, 0});
        Transform& shin = m.Joint(leg, (left ? "ShinL" : "ShinR"), {0, -0.43f, 0});
        m.Joint(shin, (left ? "FootL" : "FootR"), {0, -0.40f, 0});
    }
    Figure(root, r, b);
}

// Uses the rig's colours directly, without LookOf: shirt for the hide, hair for the patches, skin
// for the muzzle. Bulk widens the trunk and legs but not the head. A weapon is refused before
// anything is created.
void Cow(SceneObject& root, const Rig& r) {
    if (!r.weapon.empty()) throw SceneDataError(root.path() + ": Rig.weapon: a cow holds no weapon");
    const float b = std::max(0.3f, r.bulk);
    // `height` is the height at the back; a cow stands about 1.25 there.
    Maker m(root, std::max(0.05f, r.height) / 1.25f);
    Transform& top = root.transform();
    Transform& body = m.Joint(top, "Body", {0, 0.95f, 0});
    m.Mesh(body, "BodyMesh", "Cube", {0.70f * b, 0.60f, 1.50f}, {0, 0, 0}, r.shirt, "cloth");
    // A hair colour with zero alpha means no patches. They are slightly wider than the body (0.72
    // against 0.70) but lower and shorter, so they show only on the flanks.
    if (r.hair.a > 0.0f) {
        m.Mesh(body, "PatchA", "Cube", {0.72f * b, 0.35f, 0.40f}, {0, 0.08f, 0.25f}, r.hair);
        m.Mesh(body, "PatchB", "Cube", {0.72f * b, 0.30f, 0.30f}, {0, -0.05f, -0.40f}, r.hair);
    }
    m.Mesh(body, "Udder", "Sphere", {0.22f, 0.14f, 0.24f}, {0, -0.32f, -0.45f}, kPink);
    Transform& neck = m.Joint(body, "Neck", {0, 0.12f, 0.72f});
    m.Mesh(neck, "NeckMesh", "Cube", {0.30f * b, 0.32f, 0.32f}, {0, 0.02f, 0.10f}, r.shirt, "cloth");
    Transform& head = m.Joint(neck, "Head", {0, 0.08f, 0.28f});
    m.Mesh(head, "HeadMesh", "Cube", {0.32f, 0.32f, 0.45f}, {0, 0, 0.18f}, r.shirt, "cloth");
    m.Mesh(head, "Muzzle", "Cube", {0.27f, 0.18f, 0.12f}, {0, -0.08f, 0.44f}, r.skin, "skin");
    m.Mesh(head, "EyeL", "Cube", {0.02f, 0.04f, 0.04f}, {-0.165f, 0.06f, 0.25f}, kDark);
    m.Mesh(head, "EyeR", "Cube", {0.02f, 0.04f, 0.04f}, {0.165f, 0.06f, 0.25f}, kDark);
    m.Mesh(head, "HornL", "Cylinder", {0.04f, 0.08f, 0.04f}, {-0.14f, 0.2f, 0.05f}, kHorn, "", {0, 0, 30});
    m.Mesh(head, "HornR", "Cylinder", {0.04f, 0.08f, 0.04f}, {0.14f, 0.2f, 0.05f}, kHorn, "", {0, 0, -30});
    const char* legs[] = {"LegFL", "LegFR", "LegBL", "LegBR"};
    // Even indices are left and the first two are front: i = 2 is LegBL, at x -0.22 * b and z
    // -0.55. The hoof's centre comes to 0.95 - 0.25 - 0.70 = 0, the root's own height.
    for (int i = 0; i < 4; ++i) {
        const float x = i % 2 == 0 ? -0.22f * b : 0.22f * b;
        const float z = i < 2 ? 0.55f : -0.55f;
        Transform& leg = m.Joint(body, legs[i], {x, -0.25f, z});
        m.Mesh(leg, std::string(legs[i]) + "Mesh", "Cylinder", {0.13f * b, 0.36f, 0.13f * b}, {0, -0.36f, 0}, r.shirt,
               "cloth");
        m.Mesh(leg, std::string(legs[i]) + "Hoof", "Cube", {0.14f * b, 0.06f, 0.15f}, {0, -0.70f, 0.01f}, kDark);
    }
    Transform& tail = m.Joint(body, "Tail", {0, 0.20f, -0.75f});
    m.Mesh(tail, "TailMesh", "Cylinder", {0.03f, 0.30f, 0.03f}, {0, -0.30f, -0.02f}, r.shirt);
}

}  // namespace

// The rig's own colours count only when `look` is empty; a named look replaces them. For a
// villager, seed 0 means the path picks the person, so moving or renaming the object changes who
// it is.
FigureLook RigBuilder::LookOf(const Rig& r, const std::string& path) {
    FigureLook look;
    if (r.look == "villager") {
        look = FigureMeshes::Villager(r.seed != 0 ? static_cast<uint32_t>(r.seed) : PathSeed(path));
    } else if (r.look == "brute") {
        look = FigureMeshes::Brute();
    } else if (r.look == "outfit") {
        look = FigureMeshes::Outfit(r.outfit);
    } else if (r.look.empty()) {
        look.skin = r.skin;
        look.shirt = r.shirt;
        look.pants = r.pants;
        look.boots = r.shoes;
        look.hair = r.hair;
    } else {
        throw SceneDataError(path + ": Rig.look: unknown look \"" + r.look + "\" (villager, brute, outfit or none)");
    }
    // Set after the look is chosen, so the rig's height and bulk win over whatever a preset
    // carries.
    look.height = r.height;
    look.bulk = std::max(0.3f, r.bulk);
    return look;
}

// The kind must match exactly; an empty or unknown one throws before any object is made.
void RigBuilder::Build(SceneObject& root, const Rig& rig) {
    if (rig.kind == "humanoid")
        Humanoid(root, rig);
    else if (rig.kind == "cow")
        Cow(root, rig);
    else
        throw SceneDataError(root.path() + ": Rig.kind: unknown kind \"" + rig.kind + "\" (humanoid or cow)");
}

// These names must stay equal to those Humanoid and Cow pass to Joint. The returned reference is
// to a static list and stays valid; an unknown kind gives an empty list, where Build would throw.
const std::vector<std::string>& RigBuilder::Joints(const std::string& kind) {
    static const std::vector<std::string> humanoid = {
        "Hips",     "Spine", "Chest", "Neck", "Head",  "ArmL",  "ForearmL", "HandL", "GripL", "ArmR",
        "ForearmR", "HandR", "GripR", "LegL", "ShinL", "FootL", "LegR",     "ShinR", "FootR"};
    static const std::vector<std::string> cow = {"Body", "Neck", "Head", "LegFL", "LegFR", "LegBL", "LegBR", "Tail"};
    static const std::vector<std::string> none;
    if (kind == "humanoid") return humanoid;
    if (kind == "cow") return cow;
    return none;
}
