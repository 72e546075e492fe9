/*
 * Turns a description of a person into skinned triangle meshes with bone weights and a body region
 * per vertex. MakeBody lists rounded solids around the joints, Mesh samples their blended distance
 * field on a grid and pulls a surface out of it, Weigh binds the vertices to joints, and Face lays
 * small separate parts on the finished surface. Make runs these steps and splits the result into
 * head and body. Get and Prepare share one cache under a mutex, keyed by shape alone, so colours
 * come separately from RegionColors. The geometry is made at height 1.8, and BindPoses scales it
 * to the wanted height.
 */
#include "engine/render/FigureMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>

namespace {

// Joint order of RigBuilder::Joints("humanoid").
enum J : int {
    // These numbers are written into vertices as bone indices and also index the results of
    // Joints, BindFrames, RestJoints and BindPoses, so all of them must keep one order. Left and
    // right limbs list their joints in the same sequence, which lets code add kArmR - kArmL (4) or
    // kLegR - kLegL (3) to a left joint to reach its right twin.
    kHips = 0,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kArmL,
    kForearmL,
    kHandL,
    kGripL,
    kArmR,
    kForearmR,
    kHandR,
    kGripR,
    kLegL,
    kShinL,
    kFootL,
    kLegR,
    kShinR,
    kFootR,
    kJointCount
};

// Eases from 0 at e0 to 1 at e1 with flat ends; e0 and e1 must differ. Smooth(0.7, 1.0, 0.85) has
// t = 0.5 and gives 0.25 * 2 = 0.5.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A minimum that rounds off the crease where two distances are close. Once they differ by k or
// more it is the plain minimum; where they are equal it lies k / 4 lower, so k = 0.04 adds 0.01 of
// flesh at the seam. The first test keeps k = 0 from dividing by zero and gives a hard seam.
float Smin(float a, float b, float k) {
    if (k <= 0) return std::min(a, b);
    float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

enum class Shape { Ellipsoid, Cone, Box, CapCrown };

// One rounded solid of the body. `a`..`b` is its axis: a cone's ends, and for every shape where
// its weights pass from the `parent` joint (at a) through its own to the `child` (at b).
struct Prim {
    Shape shape;
    // For an ellipsoid `a` is also the centre, and `b` serves only to give the weights a
    // direction; a box is centred midway between the two.
    Vector3 a, b;
    Vector3 r;  // ellipsoid radii, box half sizes; a cone's end radii in x and y
    float k;    // how softly it blends into what came before
    // Joint indices, with -1 for no neighbour on that side. The owner must be a real joint, since
    // Weigh indexes with it unchecked.
    int owner, parent = -1, child = -1;
    FigureRegion region;
    // The default lies below the -1e8 that Distance tests for, and so means no cut.
    float cutY = -1e9f, cutSlope = 0;  // keeps only y > cutY + cutSlope * z
    int group = 0;                     // 0: torso and head; each limb its own, which blends into the torso only
    Quaternion frame = Quaternion::identity();  // an ellipsoid's turn
};

// Signed distance from q to the solid: negative inside, positive outside. For ellipsoids it is an
// estimate, which is why Mesh corrects its vertices by a step and does not rely on the grid values
// alone.
float Distance(const Prim& p, Vector3 q) {
    float d = 0;
    switch (p.shape) {
        case Shape::Ellipsoid:
        case Shape::CapCrown: {
            // The inverse turn brings q into the ellipsoid's own axes, where its radii apply.
            Vector3 v = Quaternion::Inverse(p.frame) * (q - p.a);
            Vector3 s{v.x / p.r.x, v.y / p.r.y, v.z / p.r.z};
            Vector3 s2{v.x / (p.r.x * p.r.x), v.y / (p.r.y * p.r.y), v.z / (p.r.z * p.r.z)};
            float k0 = s.magnitude(), k1 = std::max(s2.magnitude(), 1e-6f);
            // Scales the error in the unit-sphere space back to real length; for a sphere it is
            // exact. With radius 0.1 and q at 0.2 from the centre, k0 = 2 and k1 = 20, so d = 2 *
            // 1 / 20 = 0.1. The floor on k1 keeps the division finite at the centre.
            d = k0 * (k0 - 1.0f) / k1;
            break;
        }
        case Shape::Cone: {
            Vector3 ba = p.b - p.a, pa = q - p.a;
            // How far along the axis q lies, held to the ends so that they come out round. The
            // floor covers a zero-length axis: h is then 0 and the cone becomes a sphere of radius
            // r.x.
            float h = std::clamp(Vector3::Dot(pa, ba) / std::max(Vector3::Dot(ba, ba), 1e-8f), 0.0f, 1.0f);
            d = (pa - ba * h).magnitude() - (p.r.x + (p.r.y - p.r.x) * h);
            break;
        }
        case Shape::Box: {
            Vector3 c = (p.a + p.b) * 0.5f, v = q - c;
            // The edge radius is 0.8 of the thinnest half size, 0.0128 for an apron 0.016 thick.
            // The box is shrunk by it here and the distance reduced by it below, so the flat faces
            // still lie at the given half sizes.
            const float round = std::min({p.r.x, p.r.y, p.r.z}) * 0.8f;
            Vector3 e{std::fabs(v.x) - p.r.x + round, std::fabs(v.y) - p.r.y + round, std::fabs(v.z) - p.r.z + round};
            Vector3 o{std::max(e.x, 0.0f), std::max(e.y, 0.0f), std::max(e.z, 0.0f)};
            d = o.magnitude() + std::min(std::max(e.x, std::max(e.y, e.z)), 0.0f) - round;
            break;
        }
    }
    // Intersects the solid with the half space above the cut. The root turns a difference in
    // height into a distance square to the sloping plane, keeping it comparable with d.
    if (p.cutY > -1e8f) d = std::max(d, (p.cutY + p.cutSlope * q.z - q.y) / std::sqrt(1 + p.cutSlope * p.cutSlope));
    return d;
}

// The solids in the order they were added. That order matters: a solid blends with the earlier
// ones of its group by its own k, and the first one of a limb decides how the limb joins the
// torso.
struct Body {
    std::vector<Prim> prims;
    // Torso and head are 0, the arms 1 and 2, the legs 3 and 4. Field indexes its arrays by group,
    // so a further limb needs this raised.
    static constexpr int kGroups = 5;
    // Each limb melts into the torso, never into another limb: a hand hanging by the thigh
    // stays apart from it.
    float Field(Vector3 q) const {
        std::array<float, kGroups> g;
        // The huge start value marks a group that has no solid yet; the 1e8 tests below rely on
        // it.
        g.fill(1e9f);
        std::array<float, kGroups> join{};
        for (const Prim& p : prims) {
            auto& f = g[static_cast<size_t>(p.group)];
            if (f > 1e8f && p.group != 0) join[static_cast<size_t>(p.group)] = p.k;  // the limb's root blends in
            // A limb's first solid is taken as it is, because its k has been set aside for the
            // join with the torso; later ones blend into the limb so far.
            f = f > 1e8f && p.group != 0 ? Distance(p, q) : Smin(f, Distance(p, q), p.k);
        }
        float out = g[0];
        // Each limb is blended with g[0] and not with the running result. Blending with `out`
        // would let a later limb melt into one already joined.
        for (size_t i = 1; i < g.size(); ++i) out = std::min(out, Smin(g[0], g[i], join[i]));
        return out;
    }
    // The field's slope by central differences, 0.003 to either side, which costs six Field calls.
    // Where the slope is practically zero there is no direction to normalise, so up stands in.
    Vector3 Normal(Vector3 q) const {
        const float e = 0.003f;
        Vector3 n{Field(q + Vector3{e, 0, 0}) - Field(q - Vector3{e, 0, 0}),
                  Field(q + Vector3{0, e, 0}) - Field(q - Vector3{0, e, 0}),
                  Field(q + Vector3{0, 0, e}) - Field(q - Vector3{0, 0, e})};
        return n.sqrMagnitude() > 1e-14f ? n.normalized() : Vector3::up();
    }
    // Front surface of the body at (x, y), searched from ahead of the face towards the back.
    float FrontZ(float x, float y, float from) const {
        // The search covers 0.25 backwards from `from`. Callers have to start in front of the
        // body: a start already inside it is returned unchanged.
        float lo = from - 0.25f, hi = from;  // hi is outside
        if (Field({x, y, hi}) < 0) return hi;
        // Walks back in steps of 0.004 until a sample falls inside, so a part thinner than a step
        // can be passed over.
        for (float z = hi; z > lo; z -= 0.004f)
            if (Field({x, y, z}) < 0) {
                float out = z + 0.004f, in = z;
                // Twelve halvings narrow the 0.004 bracket to about a millionth, always keeping
                // `out` outside and `in` inside.
                for (int i = 0; i < 12; ++i) {
                    float m = (out + in) * 0.5f;
                    (Field({x, y, m}) < 0 ? in : out) = m;
                }
                return (out + in) * 0.5f;
            }
        // Nothing was hit, so the caller gets the far end of the search and has no other sign of
        // the miss.
        return lo;
    }
};

// The mesh is made with the arms a little away from the sides (the rig's rest pose has them
// hanging straight): a hanging hand would melt into the thigh beside it.
constexpr float kArmSpread = 14.0f;

// A joint's place and turn in the model's space; At carries a point from the joint's own axes into
// that space.
struct Frame {
    Vector3 pos;
    Quaternion rot = Quaternion::identity();
    Vector3 At(Vector3 local) const { return pos + rot * local; }
};

std::array<Vector3, kJointCount> Joints(float b);

// Where each joint is, and how it is turned, in the pose the mesh is made in.
std::array<Frame, kJointCount> BindFrames(float b) {
    const auto j = Joints(b);
    std::array<Frame, kJointCount> f{};
    for (int i = 0; i < kJointCount; ++i) f[static_cast<size_t>(i)].pos = j[static_cast<size_t>(i)];
    for (int side = 0; side < 2; ++side) {
        // The step from a left arm joint to the matching right one.
        const int o = side == 0 ? 0 : kArmR - kArmL;
        // The sides turn in opposite directions, so both arms swing outwards. A hand 0.56 straight
        // below its shoulder ends about 0.135 further out and 0.543 below it.
        const Quaternion r = Quaternion::Euler(0, 0, side == 0 ? -kArmSpread : kArmSpread);
        const Vector3 shoulder = j[static_cast<size_t>(kArmL + o)];
        for (int k : {kArmL + o, kForearmL + o, kHandL + o, kGripL + o}) {
            // The whole arm turns about the shoulder, which therefore stays in place while the arm
            // keeps its length and stays straight.
            f[static_cast<size_t>(k)].pos = shoulder + r * (j[static_cast<size_t>(k)] - shoulder);
            f[static_cast<size_t>(k)].rot = r;
        }
        // The grip alone has a further quarter turn about its x axis. BindPoses inverts this
        // frame, so a change here also changes the grip's bind matrix.
        f[static_cast<size_t>(kGripL + o)].rot = r * Quaternion::Euler(90, 0, 0);
    }
    return f;
}

// Joint positions at height 1.8 with the arms hanging straight. Bulk moves arms and legs sideways
// only, so joint heights are the same for thin and stout figures: hips 0.95, chest 1.29, head
// 1.60, shoulders 1.49, hands 0.93, knees 0.46, feet 0.06.
std::array<Vector3, kJointCount> Joints(float b) {
    std::array<Vector3, kJointCount> j{};
    j[kHips] = {0, 0.95f, 0};
    j[kSpine] = j[kHips] + Vector3{0, 0.10f, 0};
    j[kChest] = j[kSpine] + Vector3{0, 0.24f, 0};
    j[kNeck] = j[kChest] + Vector3{0, 0.23f, 0};
    j[kHead] = j[kNeck] + Vector3{0, 0.08f, 0};
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        const int o = side == 0 ? 0 : kArmR - kArmL;
        j[kArmL + o] = j[kChest] + Vector3{0.23f * b * x, 0.20f, 0};
        j[kForearmL + o] = j[kArmL + o] + Vector3{0, -0.29f, 0};
        j[kHandL + o] = j[kForearmL + o] + Vector3{0, -0.27f, 0};
        j[kGripL + o] = j[kHandL + o] + Vector3{0, -0.08f, 0};
        const int l = side == 0 ? 0 : kLegR - kLegL;
        j[kLegL + l] = j[kHips] + Vector3{0.10f * b * x, -0.06f, 0};
        j[kShinL + l] = j[kLegL + l] + Vector3{0, -0.43f, 0};
        j[kFootL + l] = j[kShinL + l] + Vector3{0, -0.40f, 0};
    }
    return j;
}

// Lists the solids that make up the figure. Besides its shape, a solid carries the region and the
// joints that Weigh gives to the skin near it. A blend of 0 leaves a sharp border, as on a cap or
// sack; larger values melt a solid into the earlier ones of its group.
Body MakeBody(const FigureLook& look) {
    // Mesh and Face apply the same lower limit to bulk; it has to match, or the grid and the face
    // would be laid out for another body.
    const float b = std::max(0.3f, look.bulk);
    const float belly = std::clamp(look.belly, 0.0f, 1.0f);
    const auto j = Joints(b);
    Body body;
    auto add = [&](Prim p) { body.prims.push_back(p); };
    const Vector3 up{0, 1, 0};
    using R = FigureRegion;
    const R torso = look.vest ? R::Vest : R::Shirt;

    // Torso: pelvis, belly, chest, the shoulders' line.
    add({Shape::Ellipsoid,
         {0, 0.92f, -0.005f},
         {0, 0.92f, 0},
         {0.150f * b + belly * 0.03f, 0.115f, 0.10f * b + belly * 0.02f},
         0,
         kHips,
         -1,
         kSpine,
         R::Pants});
    // The belly grows mostly forwards because its centre moves along with its depth. At bulk 1,
    // going from belly 0 to 1 takes the front from z = 0.102 to 0.242 but the back only from
    // -0.082 to -0.122.
    add({Shape::Ellipsoid,
         {0, 1.10f, 0.01f + belly * 0.05f},
         {0, 1.25f, 0},
         {0.138f * b + belly * 0.06f, 0.165f, 0.092f * b + belly * 0.09f},
         0.07f,
         kSpine,
         kHips,
         kChest,
         torso});
    body.prims.back().a = {0, 1.10f, 0.01f + belly * 0.05f};
    add({Shape::Ellipsoid,
         {0, 1.32f, 0.0f},
         {0, 1.5f, 0},
         {0.160f * b + belly * 0.02f, 0.17f, 0.100f * b + belly * 0.03f},
         0.07f,
         kChest,
         kSpine,
         -1,
         torso});
    // This bar runs from shoulder to shoulder with the left arm as parent and the right as child,
    // so its ends follow the arms while its middle stays with the chest.
    add({Shape::Cone,
         j[kArmL] + Vector3{0.03f * b, -0.085f, -0.005f},
         j[kArmR] + Vector3{-0.03f * b, -0.085f, -0.005f},
         {0.048f * b, 0.048f * b, 0},
         0.09f,
         kChest,
         kArmL,
         kArmR,
         torso});
    // Neck and head: skull, jaw, nose, ears, brow.
    add({Shape::Cone,
         j[kChest] + Vector3{0, 0.16f, -0.01f},
         j[kHead] + Vector3{0, 0.05f, 0},
         {0.06f * std::sqrt(b), 0.052f, 0},
         0.05f,
         kNeck,
         kChest,
         kHead,
         R::Skin});
    // Head parts are placed relative to this point, at y = 1.72. Face works out the same point for
    // itself, so the two must be changed together.
    const Vector3 skull{0, j[kHead].y + 0.12f, 0.01f};
    add({Shape::Ellipsoid, skull, skull + up, {0.090f, 0.116f, 0.106f}, 0.035f, kHead, kNeck, -1, R::Skin});
    add({Shape::Ellipsoid,
         skull + Vector3{0, -0.065f, 0.03f},
         skull,
         {0.068f, 0.055f, 0.075f},
         0.04f,
         kHead,
         -1,
         -1,
         R::Skin});
    const bool hood = look.hat == FigureHat::SackHood;
    if (!hood)  // under the sack the face is its holes
        add({Shape::Cone,
             skull + Vector3{0, 0.012f, 0.098f},
             skull + Vector3{0, -0.030f, 0.124f},
             {0.011f, 0.021f, 0},
             0.015f,
             kHead,
             -1,
             -1,
             R::Skin});
    for (float x : {-1.0f, 1.0f})
        add({Shape::Ellipsoid,
             skull + Vector3{0.088f * x, -0.005f, -0.005f},
             skull,
             {0.016f, 0.032f, 0.022f},
             0.012f,
             kHead,
             -1,
             -1,
             R::Skin});
    add({Shape::Cone,
         skull + Vector3{-0.045f, 0.040f, 0.088f},
         skull + Vector3{0.045f, 0.040f, 0.088f},
         {0.011f, 0.011f, 0},
         0.025f,
         kHead,
         -1,
         -1,
         R::Skin});
    // The hair colour's alpha serves as a switch: 0 means bald. ShapeKey tests it in the same way,
    // which keeps bald and haired figures apart in the cache.
    if (look.hair.a > 0 && look.hat != FigureHat::SackHood) {
        Prim hair{Shape::Ellipsoid,
                  skull + Vector3{0, 0.022f, -0.012f},
                  skull,
                  {0.098f, 0.106f, 0.118f},
                  0.012f,
                  kHead,
                  -1,
                  -1,
                  R::Hair};
        hair.cutY = skull.y + 0.012f;
        // The slope raises the hairline at the front and lowers it at the back. Measured from the
        // skull's centre, the edge is 0.054 above it at z = 0.1 and about 0.038 below it at z =
        // -0.12.
        hair.cutSlope = 0.42f;
        add(hair);
    }
    // The beard is in the hair region, so it takes the hair colour, and it appears even where the
    // hair's alpha is 0.
    if (look.beard && look.hat != FigureHat::SackHood)
        add({Shape::Ellipsoid,
             skull + Vector3{0, -0.082f, 0.06f},
             skull,
             {0.068f, 0.05f, 0.052f},
             0.02f,
             kHead,
             -1,
             -1,
             R::Hair});
    switch (look.hat) {
        case FigureHat::Cap: {
            Prim crown{Shape::Ellipsoid,
                       skull + Vector3{0, 0.03f, -0.008f},
                       skull,
                       {0.104f, 0.10f, 0.118f},
                       0.0f,
                       kHead,
                       -1,
                       -1,
                       R::Hat};
            // A level cut 0.045 above the skull's centre, just under the height of 0.048 at which
            // Face sets the peak.
            crown.cutY = skull.y + 0.045f;
            add(crown);
            break;
        }
        case FigureHat::Beret:
            add({Shape::Ellipsoid,
                 skull + Vector3{-0.012f, 0.085f, -0.012f},
                 skull,
                 {0.118f, 0.045f, 0.122f},
                 0.01f,
                 kHead,
                 -1,
                 -1,
                 R::Hat});
            break;
        case FigureHat::SackHood:
            add({Shape::Ellipsoid,
                 skull + Vector3{0, -0.01f, -0.002f},
                 skull,
                 {0.112f, 0.142f, 0.124f},
                 0.0f,
                 kHead,
                 -1,
                 -1,
                 R::Hat});
            add({Shape::Cone,
                 skull + Vector3{0, -0.09f, -0.01f},
                 j[kChest] + Vector3{0, 0.20f, -0.01f},
                 {0.08f, 0.095f, 0},
                 0.03f,
                 kNeck,
                 kChest,
                 kHead,
                 R::Hat});
            break;
        // A straw hat adds no solid here; Face builds it from drums, whose thin brim does not
        // depend on the grid's cell size.
        default:
            break;
    }

    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        const int o = side == 0 ? 0 : kArmR - kArmL;
        const int arm = kArmL + o, fore = kForearmL + o, hand = kHandL + o;
        // Groups 1 and 2 are the arms, 3 and 4 the legs. A limb's solids need a common group to
        // blend with one another.
        const int armGroup = 1 + side, legGroup = 3 + side;
        auto addTo = [&](int group, Prim p) {
            p.group = group;
            body.prims.push_back(p);
        };
        // Arm solids are placed through the bind frames so that they follow the spread arms. The
        // legs are not turned in that pose and can use the plain joints.
        const auto bf = BindFrames(b);
        auto A = [&](int joint, Vector3 local) { return bf[static_cast<size_t>(joint)].At(local); };
        // The upper arm has to be the first solid of its group: Field uses its blend of 0.035 to
        // join the arm to the torso, and its chest parent is what lets Weigh share joints across
        // the shoulder. The thigh does the same at the hips.
        addTo(armGroup, {Shape::Cone,
                         A(arm, {0, -0.045f, 0}),
                         A(fore, {}),
                         {0.05f * b, 0.04f * b, 0},
                         0.035f,
                         arm,
                         kChest,
                         fore,
                         R::Shirt});
        addTo(armGroup, {Shape::Cone,
                         A(fore, {}),
                         A(hand, {0, 0.01f, 0}),
                         {0.041f * b, 0.031f * b, 0},
                         0.025f,
                         fore,
                         arm,
                         hand,
                         look.shortSleeves ? R::Skin : R::Shirt});
        addTo(armGroup, {Shape::Ellipsoid,
                         A(hand, {0, -0.052f, 0.006f}),
                         A(hand, {0, -0.1f, 0}),
                         {0.030f * b, 0.058f, 0.022f * std::sqrt(b)},
                         0.02f,
                         hand,
                         fore,
                         -1,
                         R::Skin});
        // An ellipsoid's radii lie along its own axes, so the hand needs the arm's turn as well.
        // Cones do not, since their two end points have already been turned.
        body.prims.back().frame = bf[static_cast<size_t>(hand)].rot;
        addTo(armGroup, {Shape::Cone,
                         A(hand, {0.004f * x, -0.02f, 0.018f}),
                         A(hand, {0.006f * x, -0.062f, 0.034f}),
                         {0.012f, 0.010f, 0},
                         0.012f,
                         hand,
                         -1,
                         -1,
                         R::Skin});

        const int l = side == 0 ? 0 : kLegR - kLegL;
        const int leg = kLegL + l, shin = kShinL + l, foot = kFootL + l;
        // First in the leg's group for the same reason as the upper arm, here with 0.045 as the
        // join to the torso.
        addTo(legGroup, {Shape::Cone,
                         j[leg] + Vector3{0, 0.03f, 0},
                         j[shin],
                         {0.076f * b, 0.056f * b, 0},
                         0.045f,
                         leg,
                         kHips,
                         shin,
                         R::Pants});
        addTo(legGroup, {Shape::Cone,
                         j[shin],
                         j[foot] + Vector3{0, 0.02f, 0},
                         {0.056f * b, 0.044f * b, 0},
                         0.03f,
                         shin,
                         leg,
                         foot,
                         R::Pants});
        Prim boot{Shape::Cone,
                  j[foot] + Vector3{0, -0.02f, -0.035f},
                  j[foot] + Vector3{0, -0.028f, 0.13f},
                  {0.05f * std::sqrt(b), 0.043f * std::sqrt(b), 0},
                  0.03f,
                  foot,
                  shin,
                  -1,
                  R::Boots};
        // Flattens the sole. At bulk 1 the round boot would otherwise reach down to about y =
        // -0.011.
        boot.cutY = 0.004f;
        addTo(legGroup, boot);
    }
    // The box itself stands upright, centred at y = 0.97 and 0.27 to either side, so it spans the
    // same 0.70 to 1.24 as its axis. The axis's slight lean affects only the weights. It joins the
    // torso group last and so blends over the clothes.
    if (look.apron)
        add({Shape::Box,
             {0, 0.70f, 0.095f * b + belly * 0.09f},
             {0, 1.24f, 0.125f * b + belly * 0.09f},
             {0.15f * b + belly * 0.04f, 0.27f, 0.016f},
             0.03f,
             kHips,
             -1,
             kSpine,
             R::Apron});
    return body;
}

// Gathers the growing mesh. Regions stay in a typed list of their own until Make has finished
// changing them and copies them into the mesh as bytes.
struct Builder {
    MeshData m;
    std::vector<FigureRegion> regions;

    // Appends to every per-vertex list at once, which keeps them the same length; the new vertex's
    // index is the size of positions before the call.
    void Vertex(Vector3 p, Vector3 n, FigureRegion r, std::array<uint8_t, 4> bi, std::array<float, 4> bw) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        // Projects the texture along the axis the normal leans to most, so no face is badly
        // stretched. With the factor of 5 below, one texture unit covers 0.2 of the body.
        const Vector2 uv = ax > ay && ax > az ? Vector2{p.z, p.y} : ay > az ? Vector2{p.x, p.z} : Vector2{p.x, p.y};
        m.uvs.push_back(uv * 5.0f);
        m.boneIndices.push_back(bi);
        m.boneWeights.push_back(bw);
        regions.push_back(r);
    }
    // A small ellipsoid held by one joint (the face's parts).
    void Blob(Vector3 c, Vector3 r, FigureRegion reg, int joint, int lon = 8, int lat = 5) {
        const auto base = static_cast<uint32_t>(m.positions.size());
        // Both end rings collapse to a point but still hold `lon` vertices, so the defaults give 6
        // * 8 = 48 vertices.
        for (int i = 0; i <= lat; ++i) {
            float phi = Mathf::PI * static_cast<float>(i) / static_cast<float>(lat);
            for (int k = 0; k < lon; ++k) {
                float th = 2 * Mathf::PI * static_cast<float>(k) / static_cast<float>(lon);
                Vector3 u{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
                // An ellipsoid's normal is the unit direction divided by the radii, not
                // multiplied; multiplying would tilt the shading on flat blobs. No radius may be
                // zero.
                Vector3 n{u.x / r.x, u.y / r.y, u.z / r.z};
                Vertex(c + Vector3::Scale(u, r), n.normalized(), reg, {static_cast<uint8_t>(joint), 0, 0, 0},
                       {1, 0, 0, 0});
            }
        }
        for (int i = 0; i < lat; ++i)
            for (int k = 0; k < lon; ++k) {
                uint32_t a = base + static_cast<uint32_t>(i * lon + k),
                         b2 = base + static_cast<uint32_t>(i * lon + (k + 1) % lon);
                uint32_t c2 = a + static_cast<uint32_t>(lon), d = b2 + static_cast<uint32_t>(lon);
                Tri(a, b2, d), Tri(a, d, c2);
            }
    }
    // A flat disc or short cylinder with caps, held by one joint (the straw hat).
    void Drum(Vector3 c, float radius, float halfH, FigureRegion reg, int joint, int seg = 16) {
        // Lays one ring and returns its first index. Side rings take the outward direction as
        // their normal and ignore nOut.
        auto ring = [&](float y, Vector3 nOut, bool side) {
            const auto base = static_cast<uint32_t>(m.positions.size());
            for (int k = 0; k < seg; ++k) {
                float th = 2 * Mathf::PI * static_cast<float>(k) / static_cast<float>(seg);
                Vector3 d{std::cos(th), 0, std::sin(th)};
                Vertex(c + Vector3{d.x * radius, y, d.z * radius}, side ? d : nOut, reg,
                       {static_cast<uint8_t>(joint), 0, 0, 0}, {1, 0, 0, 0});
            }
            return base;
        };
        // The rim is laid twice, once for the caps and once for the side, because a vertex holds a
        // single normal and the edge should look sharp. With the two centres that makes 4 * seg +
        // 2 vertices, 66 for 16 segments.
        uint32_t top = ring(halfH, up, false), bottom = ring(-halfH, -up, false);
        uint32_t st = ring(halfH, up, true), sb = ring(-halfH, up, true);
        Vertex(c + Vector3{0, halfH, 0}, up, reg, {static_cast<uint8_t>(joint), 0, 0, 0}, {1, 0, 0, 0});
        Vertex(c + Vector3{0, -halfH, 0}, -up, reg, {static_cast<uint8_t>(joint), 0, 0, 0}, {1, 0, 0, 0});
        const auto ct = static_cast<uint32_t>(m.positions.size() - 2), cb = ct + 1;
        for (int k = 0; k < seg; ++k) {
            auto k0 = static_cast<uint32_t>(k), k1 = static_cast<uint32_t>((k + 1) % seg);
            Tri(ct, top + k0, top + k1);
            Tri(cb, bottom + k0, bottom + k1);
            Tri(st + k0, sb + k0, sb + k1);
            Tri(st + k0, sb + k1, st + k1);
        }
    }
    // A triangle wound as the renderer wants it: clockwise seen from outside.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        // Compares the triangle's own facing with the sum of its corner normals and swaps two
        // corners if they disagree. Callers may therefore pass corners in either direction, but
        // the vertices and their normals must already be in the mesh.
        const Vector3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
        const Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
        if (Vector3::Dot(Vector3::Cross(pb - pa, pc - pa), n) >= 0)
            m.indices.insert(m.indices.end(), {a, b, c});
        else
            m.indices.insert(m.indices.end(), {a, c, b});
    }
    const Vector3 up{0, 1, 0};
};

// Weights of the joints shaping the surface at q: each solid near the surface there gives its
// share, passed along its axis from the parent joint to its own and on to the child.
void Weigh(const Body& body, Vector3 q, std::array<uint8_t, 4>& bi, std::array<float, 4>& bw, FigureRegion& region) {
    std::array<float, kJointCount> w{};
    float dmin = 1e9f;
    std::vector<float> ds(body.prims.size());
    size_t domPrim = 0;
    for (size_t i = 0; i < body.prims.size(); ++i) {
        // Uses each solid's own distance, not the blended field. The nearest solid decides the
        // region, and on an exact tie the earlier one wins.
        ds[i] = Distance(body.prims[i], q);
        if (ds[i] < dmin) dmin = ds[i], region = body.prims[i].region, domPrim = i;
    }
    const Prim& d = body.prims[domPrim];
    // Where a limb meets the torso (upper arm, thigh) their skins share joints; elsewhere a
    // part follows its own limb's joints only, never a hand the hip's or a thigh the other's.
    auto root = [](const Prim& p) { return p.parent == kChest || p.parent == kHips; };
    for (size_t i = 0; i < body.prims.size(); ++i) {
        const Prim& p = body.prims[i];
        // Solids of different groups share joints only if one belongs to the torso and the other
        // is a limb's root. For a hand beside the pelvis, the hand's parent is the forearm, so the
        // pelvis is skipped and the hand does not move with the hips.
        if (p.group != d.group && !(p.group == 0 && root(d)) && !(d.group == 0 && root(p))) continue;
        // The nearest solid has share 1, one that is 0.012 further away about 0.37, and beyond
        // roughly 0.055 the share drops under the 0.01 limit.
        const float share = std::exp(-(ds[i] - dmin) / 0.012f);
        if (share < 0.01f) continue;
        const Vector3 ba = p.b - p.a;
        const float h = std::clamp(Vector3::Dot(q - p.a, ba) / std::max(Vector3::Dot(ba, ba), 1e-8f), 0.0f, 1.0f);
        // The parent fades out over the first 0.3 of the axis and the child fades in over the last
        // 0.3. At the elbow the forearm's start gives half to itself and half to the upper arm,
        // and the upper arm's end does likewise, so weights agree across the joint and the skin
        // bends without a step.
        float own = 1, par = p.parent >= 0 ? 1 - Smooth(0.0f, 0.3f, h) : 0,
              chi = p.child >= 0 ? Smooth(0.7f, 1.0f, h) : 0;
        const float sum = own + par + chi;
        w[static_cast<size_t>(p.owner)] += share * own / sum;
        if (par > 0) w[static_cast<size_t>(p.parent)] += share * par / sum;
        if (chi > 0) w[static_cast<size_t>(p.child)] += share * chi / sum;
    }
    // The four largest, normalised.
    std::array<int, kJointCount> order{};
    for (int i = 0; i < kJointCount; ++i) order[static_cast<size_t>(i)] = i;
    // Puts the four heaviest joints first, in falling order. Make depends on this when it reads
    // slot 0 as the main joint.
    std::partial_sort(order.begin(), order.begin() + 4, order.end(),
                      [&](int x, int y) { return w[static_cast<size_t>(x)] > w[static_cast<size_t>(y)]; });
    float total = 0;
    for (int i = 0; i < 4; ++i) total += w[static_cast<size_t>(order[static_cast<size_t>(i)])];
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<size_t>(i);
        bi[k] = static_cast<uint8_t>(order[k]);
        // The total cannot be zero: the nearest solid has share 1 and its owner gets at least half
        // of it, because parent and child never overlap along the axis.
        bw[k] = w[static_cast<size_t>(order[k])] / total;
    }
}

// Naive surface nets over the body's field: a vertex in every cell the surface crosses, a quad
// across every crossed grid edge.
void Mesh(const Body& body, const FigureLook& look, float cell, Builder& out) {
    const float b = std::max(0.3f, look.bulk), belly = std::clamp(look.belly, 0.0f, 1.0f);
    const Vector3 lo{-0.23f * b - 0.12f, -0.02f, -0.16f - 0.06f * b};
    const Vector3 hi{0.23f * b + 0.12f, 1.93f, 0.20f + 0.06f * b + belly * 0.12f};
    // These count grid corners, one more than the cells. Of the added 2, one makes up for the
    // fraction lost in rounding down and one is the closing corner: a span of 7.5 cells gives 9
    // corners, hence 8 cells.
    const int nx = static_cast<int>((hi.x - lo.x) / cell) + 2, ny = static_cast<int>((hi.y - lo.y) / cell) + 2,
              nz = static_cast<int>((hi.z - lo.z) / cell) + 2;
    // One index serves corners and cells alike, a cell going by its lowest corner; x runs fastest,
    // then y, then z.
    auto at = [&](int x, int y, int z) {
        return (static_cast<size_t>(z) * static_cast<size_t>(ny) + static_cast<size_t>(y)) * static_cast<size_t>(nx) +
               static_cast<size_t>(x);
    };
    auto pos = [&](int x, int y, int z) {
        return lo + Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)} * cell;
    };
    // Each corner is sampled once and read by all the cells around it. Halving the cell size means
    // about eight times as many Field calls.
    std::vector<float> f(static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz));
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) f[at(x, y, z)] = body.Field(pos(x, y, z));

    // -1 marks a cell the surface does not cross, which has no vertex.
    std::vector<int32_t> vert(f.size(), -1);  // per cell (by its lowest corner)
    // A corner's number holds its x, y and z offsets in bits 0, 1 and 2. The first four edges run
    // along x, the next four along y and the last four along z.
    static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int z = 0; z + 1 < nz; ++z)
        for (int y = 0; y + 1 < ny; ++y)
            for (int x = 0; x + 1 < nx; ++x) {
                float v[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    v[c] = f[at(x + (c & 1), y + ((c >> 1) & 1), z + ((c >> 2) & 1))];
                    inside += v[c] < 0;
                }
                if (inside == 0 || inside == 8) continue;
                Vector3 sum{};
                int n = 0;
                for (const auto& e : kEdges) {
                    float a = v[e[0]], c = v[e[1]];
                    // Only edges whose ends lie on different sides count. This also keeps a - c
                    // from being zero in the division below.
                    if ((a < 0) == (c < 0)) continue;
                    // Where the field reaches zero between the corners, taken as a straight line:
                    // a = -0.002 and c = 0.006 give t = 0.25.
                    float t = a / (a - c);
                    Vector3 pa{static_cast<float>(e[0] & 1), static_cast<float>((e[0] >> 1) & 1),
                               static_cast<float>((e[0] >> 2) & 1)};
                    Vector3 pc{static_cast<float>(e[1] & 1), static_cast<float>((e[1] >> 1) & 1),
                               static_cast<float>((e[1] >> 2) & 1)};
                    sum += pa + (pc - pa) * t;
                    ++n;
                }
                // Starts from the mean of the crossings. A cell with corners on both sides has at
                // least one crossed edge, so n is not zero.
                Vector3 p = pos(x, y, z) + sum * (cell / static_cast<float>(n));
                // One step along the field's slope settles the vertex on the surface.
                Vector3 nrm = body.Normal(p);
                p -= nrm * body.Field(p);
                // The normal is taken again because the vertex has moved.
                nrm = body.Normal(p);
                std::array<uint8_t, 4> bi{};
                std::array<float, 4> bw{};
                FigureRegion region = FigureRegion::Skin;
                Weigh(body, p, bi, bw, region);
                // Must come before out.Vertex, while the size is still the index the new vertex is
                // about to get.
                vert[at(x, y, z)] = static_cast<int32_t>(out.m.positions.size());
                out.Vertex(p, nrm, region, bi, bw);
            }
    auto quad = [&](int32_t a, int32_t b2, int32_t c, int32_t d) {
        // A missing vertex is -1, which the casts below would turn into a huge index.
        if (a < 0 || b2 < 0 || c < 0 || d < 0) return;
        out.Tri(static_cast<uint32_t>(a), static_cast<uint32_t>(b2), static_cast<uint32_t>(c));
        out.Tri(static_cast<uint32_t>(a), static_cast<uint32_t>(c), static_cast<uint32_t>(d));
    };
    // Starts at 1 because the quads reach back to neighbouring cells at x - 1, y - 1 and z - 1.
    for (int z = 1; z + 1 < nz; ++z)
        for (int y = 1; y + 1 < ny; ++y)
            for (int x = 1; x + 1 < nx; ++x) {
                const bool s = f[at(x, y, z)] < 0;
                // The edge from this corner along x is shared by four cells, which differ in y and
                // z. Their vertices are named in a loop round the edge so that the quad does not
                // fold over itself; Tri settles which way it faces.
                if (s != (f[at(x + 1, y, z)] < 0))
                    quad(vert[at(x, y - 1, z - 1)], vert[at(x, y, z - 1)], vert[at(x, y, z)], vert[at(x, y - 1, z)]);
                if (s != (f[at(x, y + 1, z)] < 0))
                    quad(vert[at(x - 1, y, z - 1)], vert[at(x, y, z - 1)], vert[at(x, y, z)], vert[at(x - 1, y, z)]);
                if (s != (f[at(x, y, z + 1)] < 0))
                    quad(vert[at(x - 1, y - 1, z)], vert[at(x, y - 1, z)], vert[at(x, y, z)], vert[at(x - 1, y, z)]);
            }
}

// Adds the features too fine for the grid as closed shapes of their own, overlapping the skin
// without being joined to it. FrontZ finds the depth for each from the finished field, so they sit
// on the surface whatever lies there, and they follow the head joint alone.
void Face(const Body& body, const FigureLook& look, Builder& out) {
    const auto j = Joints(std::max(0.3f, look.bulk));
    const Vector3 skull{0, j[kHead].y + 0.12f, 0.01f};
    using R = FigureRegion;
    // A sack shows two eye holes and a slit for the mouth, all dark blobs, and the early return
    // leaves out the ordinary face.
    if (look.hat == FigureHat::SackHood) {
        for (float x : {-1.0f, 1.0f}) {
            float z = body.FrontZ(0.042f * x, skull.y + 0.01f, 0.3f);
            out.Blob({0.042f * x, skull.y + 0.01f, z}, {0.021f, 0.015f, 0.007f}, R::Dark, kHead);
        }
        float z = body.FrontZ(0, skull.y - 0.06f, 0.3f);
        out.Blob({0, skull.y - 0.06f, z}, {0.036f, 0.006f, 0.006f}, R::Dark, kHead);
        return;
    }
    const bool hairy = look.hair.a > 0;
    for (float x : {-1.0f, 1.0f}) {
        const float ex = 0.035f * x, ey = skull.y + 0.018f;
        float z = body.FrontZ(ex, ey, 0.3f);
        out.Blob({ex, ey, z - 0.003f}, {0.016f, 0.010f, 0.007f}, R::Eye, kHead);
        // The eye reaches 0.004 in front of the skin and this dark spot 0.0065, so it shows on top
        // of the eye.
        out.Blob({ex, ey - 0.001f, z + 0.003f}, {0.0075f, 0.0075f, 0.0035f}, R::Dark, kHead, 6, 4);
        float bz = body.FrontZ(ex, ey + 0.022f, 0.3f);
        // A bald figure has no hair colour to lend its brows, so they use the dark region.
        out.Blob({ex + 0.002f * x, ey + 0.022f, bz}, {0.021f, 0.0055f, 0.006f}, hairy ? R::Hair : R::Dark, kHead, 6, 4);
    }
    const float my = skull.y - 0.052f;
    float mz = body.FrontZ(0, my, 0.3f);
    out.Blob({0, my, mz - 0.001f}, {0.025f, 0.0065f, 0.006f}, R::Lips, kHead, 8, 4);
    if (look.hat == FigureHat::StrawHat) {
        // The brim fills heights 0.047 to 0.063 above the skull's centre, and the crown below
        // begins at 0.055, so the two overlap and leave no gap.
        out.Drum(skull + Vector3{0, 0.055f, -0.005f}, 0.21f, 0.008f, R::Hat, kHead, 20);
        out.Drum(skull + Vector3{0, 0.10f, -0.008f}, 0.098f, 0.045f, R::Hat, kHead, 14);
    } else if (look.hat == FigureHat::Cap) {
        // A full disc whose rear half is sunk in the head; what sticks out in front of the cap
        // forms the peak.
        out.Drum(skull + Vector3{0, 0.048f, 0.105f}, 0.07f, 0.006f, R::Hat, kHead, 12);
    }
}

// Scales the brightness, capping each channel at 1, and sets alpha to 1 whatever it was before.
Color Lit(Color c, float f) { return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), 1}; }

// Scrambles the bits so that neighbouring seeds give unrelated results. Each step can be undone,
// so different inputs never collide before a caller reduces the result; 0 stays 0.
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// A repeatable fraction from 0 to 1, both included. It uses 24 bits because a float holds that
// many exactly.
float Unit(uint32_t seed, uint32_t salt) {
    return static_cast<float>(Mix(seed * 0x9e3779b9U + salt) & 0xffffff) / 16777215.0f;
}
template <size_t N>
Color Pick(const std::array<Color, N>& a, uint32_t seed, uint32_t salt) {
    // The salt gives each choice its own draw from the same seed; reusing one would tie two
    // choices together.
    return a[static_cast<size_t>(Mix(seed ^ (salt * 0x85ebca6bU)) % N)];
}

}  // namespace

// Names just what changes the geometry, so looks that differ in colour or height share a mesh. A
// new field that affects MakeBody, Mesh or Face has to be added here, or the cache will hand out a
// mesh of another shape. Bulk and belly count to three decimals.
std::string FigureLook::ShapeKey() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.3f/%.3f/%d/%d%d%d%d%d%d", bulk, belly, static_cast<int>(hat), beard, apron,
                  shortSleeves, vest, hair.a > 0, 0);
    return buf;
}

// The joints with the arms hanging straight, unlike the spread pose that BindPoses uses. The scale
// applies to all axes: height 0.9 gives 0.5 and puts the hips at 0.475.
std::vector<Vector3> FigureMeshes::RestJoints(float height, float bulk) {
    const auto j = Joints(std::max(0.3f, bulk));
    const float s = std::max(0.05f, height) / 1.8f;
    std::vector<Vector3> out;
    for (const Vector3& p : j) out.push_back(p * s);
    return out;
}

std::vector<Matrix4> FigureMeshes::BindPoses(float height, float bulk) {
    // Joint at rest (its place at this height) after the mesh is scaled from 1.8 to it.
    const float s = std::max(0.05f, height) / 1.8f;
    const auto frames = BindFrames(std::max(0.3f, bulk));
    std::vector<Matrix4> out;
    for (const Frame& f : frames) {
        const Matrix4 bind = Matrix4::TRS(f.pos * s, f.rot, Vector3::one());
        out.push_back(bind.inverse() * Matrix4::TRS(Vector3::zero(), Quaternion::identity(), {s, s, s}));
    }
    return out;
}

// The colours are indexed by the region byte stored with each vertex, so one mesh can be dressed
// in many ways.
std::vector<Color> FigureMeshes::RegionColors(const FigureLook& look) {
    std::vector<Color> c(static_cast<size_t>(FigureRegion::Count));
    auto put = [&](FigureRegion r, Color col, float texture) {
        // Alpha carries the texture strength here, not opacity, and replaces the alpha of the
        // look's own colour.
        c[static_cast<size_t>(r)] = {col.r, col.g, col.b, texture};
    };
    put(FigureRegion::Skin, look.skin, 0.12f);
    put(FigureRegion::Shirt, look.shirt, 0.85f);
    // The vest has no colour of its own but takes the hat's at 80 percent, so a look with a vest
    // needs hatColor even when bareheaded.
    put(FigureRegion::Vest, Lit(look.hatColor, 0.8f), 0.9f);
    put(FigureRegion::Pants, look.pants, 0.9f);
    put(FigureRegion::Boots, look.boots, 0.45f);
    put(FigureRegion::Hair, look.hair, 0.7f);
    put(FigureRegion::Hat, look.hatColor, 1.0f);
    put(FigureRegion::Apron, look.apronColor, 0.8f);
    put(FigureRegion::Eye, {0.86f, 0.84f, 0.78f, 1}, 0.0f);
    put(FigureRegion::Dark, {0.05f, 0.04f, 0.04f, 1}, 0.0f);
    // Derived from the skin by cutting green and blue more than red, so lips stay redder than the
    // face on any skin tone.
    put(FigureRegion::Lips, {look.skin.r * 0.62f, look.skin.g * 0.38f, look.skin.b * 0.36f, 1}, 0.1f);
    return c;
}

// Builds one shape at one cell size, without touching the cache. Face must follow Mesh only in the
// sense of adding to the same builder; the depth it needs comes from the body's field.
FigureMesh FigureMeshes::Make(const FigureLook& shape, float cell) {
    FigureLook look = shape;
    look.height = 1.8f;  // made at 1.8, scaled by the bind poses
    const Body body = MakeBody(look);
    Builder out;
    out.m.name = "figure:" + look.ShapeKey();
    Mesh(body, look, cell, out);
    Face(body, look, out);
    // Trousers meet the boots halfway down the shin.
    for (size_t i = 0; i < out.regions.size(); ++i)
        if (out.regions[i] == FigureRegion::Pants && out.m.positions[i].y < 0.27f) out.regions[i] = FigureRegion::Boots;
    // Copied only now, so that the change from trousers to boots above reaches the mesh.
    out.m.regions.reserve(out.regions.size());
    for (FigureRegion r : out.regions) out.m.regions.push_back(static_cast<uint8_t>(r));
    FigureMesh fm;
    // A triangle whose corners all follow the head mostly is the head's.
    MeshData parts[2];
    // For each part, the new index of an old vertex, or -1 if it has not been copied. Vertices
    // along the border between head and body are used by both and end up in both.
    std::vector<int64_t> remap[2];
    for (int k = 0; k < 2; ++k) {
        parts[k].name = out.m.name + (k == 0 ? ":head" : ":body");
        remap[k].assign(out.m.positions.size(), -1);
    }
    // Slot 0 is the heaviest joint because Weigh sorts them, and the face's parts are bound to the
    // head with weight 1.
    auto headish = [&](uint32_t v) { return out.m.boneIndices[v][0] == kHead && out.m.boneWeights[v][0] > 0.5f; };
    for (size_t t = 0; t + 2 < out.m.indices.size(); t += 3) {
        const uint32_t* tri = &out.m.indices[t];
        // One corner that does not mainly follow the head sends the triangle to the body, so each
        // triangle lands in exactly one part.
        const int k = headish(tri[0]) && headish(tri[1]) && headish(tri[2]) ? 0 : 1;
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = tri[c];
            if (remap[k][v] < 0) {
                remap[k][v] = static_cast<int64_t>(parts[k].positions.size());
                parts[k].positions.push_back(out.m.positions[v]);
                parts[k].normals.push_back(out.m.normals[v]);
                parts[k].uvs.push_back(out.m.uvs[v]);
                parts[k].boneIndices.push_back(out.m.boneIndices[v]);
                parts[k].boneWeights.push_back(out.m.boneWeights[v]);
                parts[k].regions.push_back(out.m.regions[v]);
            }
            parts[k].indices.push_back(static_cast<uint32_t>(remap[k][v]));
        }
    }
    fm.head = std::make_shared<const MeshData>(std::move(parts[0]));
    fm.body = std::make_shared<const MeshData>(std::move(parts[1]));
    // Moved last, since the parts were copied out of it; the whole figure stays available beside
    // its two halves.
    fm.mesh = std::make_shared<const MeshData>(std::move(out.m));
    return fm;
}

namespace {
// Meshes by shape, made once: a mesh asked for before it is ready is waited for, one prepared
// ahead is made on a thread of its own (a wave's villagers then find theirs made).
std::mutex g_figureMutex;
// Callers must hold g_figureMutex while they use the map. It holds futures, not meshes, so a shape
// can be listed while still being built and several callers can wait for the same one.
std::map<std::string, std::shared_future<std::shared_ptr<const FigureMesh>>>& FigureCache() {
    static std::map<std::string, std::shared_future<std::shared_ptr<const FigureMesh>>> cache;
    return cache;
}

// Builds the shape twice. The near version keeps its split into head and body; of the coarse one
// only the whole mesh is kept.
std::shared_ptr<const FigureMesh> MakeFigure(const FigureLook& look) {
    FigureMesh fm = FigureMeshes::Make(look, FigureMeshes::kNearCell);
    fm.far = FigureMeshes::Make(look, FigureMeshes::kFarCell).mesh;
    return std::make_shared<const FigureMesh>(std::move(fm));
}
}  // namespace

// The first caller for a shape enters a future under the lock and then builds the mesh itself;
// later callers find that future and wait for it. Thus a shape is built once even when several
// threads ask together.
std::shared_ptr<const FigureMesh> FigureMeshes::Get(const FigureLook& look) {
    const std::string key = look.ShapeKey();
    std::shared_future<std::shared_ptr<const FigureMesh>> made;
    std::promise<std::shared_ptr<const FigureMesh>> mine;
    bool makeHere = false;
    {
        std::lock_guard<std::mutex> lock(g_figureMutex);
        auto& cache = FigureCache();
        if (auto it = cache.find(key); it != cache.end()) {
            made = it->second;
        } else {
            made = mine.get_future().share();
            cache.emplace(key, made);
            makeHere = true;
        }
    }
    // Done after the lock is released, so that lookups of other shapes are not held up by a long
    // build.
    if (makeHere) mine.set_value(MakeFigure(look));
    return made.get();
}

void FigureMeshes::Prepare(const FigureLook& look) {
    const std::string key = look.ShapeKey();
    std::lock_guard<std::mutex> lock(g_figureMutex);
    auto& cache = FigureCache();
    if (cache.count(key)) return;
    // Keeping the future in the cache is what lets this return at once: the last future from
    // std::async would wait for the thread when destroyed. The look is copied for the thread, so
    // the caller's own may go away.
    cache.emplace(key, std::async(std::launch::async, MakeFigure, look).share());
}

void FigureMeshes::PrepareVillagers(float height, float bulk) {
    // A seed of each kind: the kind is a hash of the seed, so the first few seeds hold them all.
    std::array<bool, kVillagerKinds> seen{};
    int found = 0;
    // Stops as soon as each kind has turned up; the limit on seeds ends the search in any case.
    for (uint32_t seed = 1; found < kVillagerKinds && seed < 4096; ++seed) {
        const int kind = VillagerKind(seed);
        if (seen[static_cast<size_t>(kind)]) continue;
        seen[static_cast<size_t>(kind)] = true;
        ++found;
        FigureLook look = Villager(seed);
        look.height = height;
        // Bulk is part of the key, so it must equal the bulk later passed to Get for the prepared
        // mesh to be found. The seed's colours do not matter, since the kind alone fixes a
        // villager's other shape fields.
        look.bulk = bulk;
        Prepare(look);
    }
}

// Always from 0 to kVillagerKinds - 1 and the same for the same seed. Changing the constant or the
// count deals the existing seeds out to other kinds.
int FigureMeshes::VillagerKind(uint32_t seed) { return static_cast<int>(Mix(seed ^ 0x51ed270bU) % kVillagerKinds); }

// The same seed gives the same villager. Colours are drawn first and the kind's settings come
// after, so that they can override the draw; height and bulk are left to the caller.
FigureLook FigureMeshes::Villager(uint32_t seed) {
    static const std::array<Color, 5> skins{{{0.86f, 0.68f, 0.55f, 1},
                                             {0.74f, 0.56f, 0.43f, 1},
                                             {0.62f, 0.46f, 0.34f, 1},
                                             {0.50f, 0.36f, 0.26f, 1},
                                             {0.80f, 0.62f, 0.52f, 1}}};
    static const std::array<Color, 6> shirts{{{0.52f, 0.46f, 0.36f, 1},
                                              {0.36f, 0.30f, 0.24f, 1},
                                              {0.58f, 0.56f, 0.50f, 1},
                                              {0.30f, 0.34f, 0.28f, 1},
                                              {0.46f, 0.26f, 0.20f, 1},
                                              {0.28f, 0.30f, 0.38f, 1}}};
    static const std::array<Color, 4> pants{
        {{0.24f, 0.22f, 0.18f, 1}, {0.20f, 0.21f, 0.26f, 1}, {0.32f, 0.27f, 0.20f, 1}, {0.16f, 0.15f, 0.14f, 1}}};
    static const std::array<Color, 5> hairs{{{0.10f, 0.08f, 0.06f, 1},
                                             {0.22f, 0.15f, 0.09f, 1},
                                             {0.45f, 0.44f, 0.42f, 1},
                                             {0.05f, 0.05f, 0.05f, 1},
                                             {0.35f, 0.22f, 0.12f, 1}}};
    FigureLook l;
    l.skin = Pick(skins, seed, 3);
    // The factor runs from 0.85 to 1.15, so a channel of 0.52 ends between 0.442 and 0.598.
    l.shirt = Lit(Pick(shirts, seed, 4), 0.85f + 0.3f * Unit(seed, 1));  // worn and faded unevenly
    l.pants = Pick(pants, seed, 5);
    l.hair = Pick(hairs, seed, 6);
    // Boots come from the trousers' palette with a salt of their own, darkened to 60 percent, so
    // they need not match the trousers worn.
    l.boots = Lit(Pick(pants, seed, 7), 0.6f);
    switch (VillagerKind(seed)) {
        case 0:  // the farmer: straw hat, rolled sleeves
            l.hat = FigureHat::StrawHat;
            l.hatColor = {0.78f, 0.66f, 0.38f, 1};
            l.shortSleeves = true;
            break;
        case 1:  // the butcher: apron, big belly, bald
            l.apron = true;
            l.apronColor = {0.70f, 0.64f, 0.56f, 1};
            l.belly = 0.6f;
            // Switches off the hair drawn above, so it has to come after that draw.
            l.hair.a = 0;
            break;
        case 2:  // the old man: beard, grey, a beret
            l.beard = true;
            l.hair = {0.55f, 0.54f, 0.52f, 1};
            l.hat = FigureHat::Beret;
            l.hatColor = {0.18f, 0.18f, 0.20f, 1};
            break;
        case 3:  // the hooded one: a sack over the head
            l.hat = FigureHat::SackHood;
            l.hatColor = {0.58f, 0.48f, 0.32f, 1};
            break;
        case 4:  // the shepherd: cap and vest
            l.hat = FigureHat::Cap;
            l.hatColor = {0.24f, 0.20f, 0.16f, 1};
            l.vest = true;
            break;
        case 5:  // the woodcutter: beard, a belly, rolled sleeves
            l.beard = true;
            l.belly = 0.35f;
            l.shortSleeves = true;
            break;
        default:  // the farmhand: bare head, apron over the trousers
            l.apron = true;
            l.apronColor = {0.36f, 0.30f, 0.22f, 1};
            break;
    }
    return l;
}

// A fixed look with the belly at the top of its allowed range. Height and bulk stay at their
// defaults for the caller to set.
FigureLook FigureMeshes::Brute() {
    FigureLook l;
    l.belly = 1.0f;
    l.skin = {0.66f, 0.50f, 0.40f, 1};
    l.shirt = {0.30f, 0.26f, 0.22f, 1};
    l.pants = {0.18f, 0.17f, 0.16f, 1};
    l.boots = {0.08f, 0.07f, 0.06f, 1};
    l.hair.a = 0;
    l.hat = FigureHat::SackHood;
    l.hatColor = {0.42f, 0.34f, 0.24f, 1};
    l.apron = true;
    l.apronColor = {0.30f, 0.12f, 0.10f, 1};  // stained
    l.shortSleeves = true;
    return l;
}

// Any number without a case of its own, negative ones included, gets outfit 0, because default
// shares its label.
FigureLook FigureMeshes::Outfit(int outfit) {
    FigureLook l;
    l.skin = {0.80f, 0.62f, 0.50f, 1};
    l.hair = {0.12f, 0.09f, 0.06f, 1};
    switch (outfit) {
        default:
        case 0:  // field jacket
            l.shirt = {0.25f, 0.30f, 0.22f, 1};
            l.pants = {0.20f, 0.20f, 0.16f, 1};
            l.boots = {0.12f, 0.10f, 0.08f, 1};
            break;
        case 1:  // leather: brown jacket, jeans
            l.shirt = {0.42f, 0.30f, 0.20f, 1};
            l.pants = {0.18f, 0.22f, 0.34f, 1};
            l.boots = {0.22f, 0.14f, 0.08f, 1};
            break;
        case 2:  // police blue with a cap
            l.shirt = {0.20f, 0.22f, 0.35f, 1};
            l.pants = {0.12f, 0.13f, 0.20f, 1};
            l.boots = {0.05f, 0.05f, 0.06f, 1};
            l.hat = FigureHat::Cap;
            l.hatColor = {0.12f, 0.13f, 0.22f, 1};
            break;
        case 3:  // grey sweater, vest
            l.shirt = {0.50f, 0.48f, 0.44f, 1};
            l.pants = {0.26f, 0.24f, 0.22f, 1};
            l.vest = true;
            // There is no hat here; this colour is set for the vest, which RegionColors derives
            // from it.
            l.hatColor = {0.20f, 0.16f, 0.12f, 1};
            break;
        case 4:  // black suit, pale hair
            l.shirt = {0.12f, 0.10f, 0.10f, 1};
            l.pants = {0.09f, 0.08f, 0.08f, 1};
            l.boots = {0.04f, 0.04f, 0.04f, 1};
            l.hair = {0.80f, 0.70f, 0.45f, 1};
            break;
    }
    return l;
}
