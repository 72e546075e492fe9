"""Small helpers that write the game's scene files: objects, components, links."""
import json


def ref(path, component=None):
    r = {"ref": path}
    if component:
        r["component"] = component
    return r


def local(path, component=None):
    r = {"local": path}
    if component:
        r["component"] = component
    return r


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def obj(name, pos=None, rot=None, scale=None, tag=None, layer=None, active=None, comps=None, children=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [round(float(v), 4) for v in pos]
    if rot is not None:
        o["rotation"] = [round(float(v), 4) for v in rot]
    if scale is not None:
        o["scale"] = [round(float(v), 4) for v in scale]
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def instance(template, name, pos=None, rot=None, comps=None):
    o = {"instance": template, "name": name}
    if pos is not None:
        o["position"] = [round(float(v), 4) for v in pos]
    if rot is not None:
        o["rotation"] = [round(float(v), 4) for v in rot]
    if comps:
        o["components"] = comps
    return o


def mesh(kind="Cube", color=(0.5, 0.5, 0.5, 1), texture=None, tex_scale=None, **extra):
    c = comp("MeshRenderer", mesh=kind, color=list(color))
    if texture:
        c["texture"] = texture
    if tex_scale:
        c["textureScale"] = list(tex_scale)
    c.update(extra)
    return c


def box(size=(1, 1, 1), center=(0, 0, 0), trigger=False, nav=False):
    c = comp("BoxCollider", size=list(size), center=list(center))
    if trigger:
        c["isTrigger"] = True
    if nav:
        c["navMeshSource"] = True
    return c


def solid_block(name, pos, size, color, texture=None, tag=None, nav=True, rot=None, tex_scale=None):
    """A box seen and collided with: scaled to `size`, its collider the unit cube."""
    return obj(name, pos=pos, rot=rot, scale=size, tag=tag,
               comps=[mesh("Cube", color, texture, tex_scale or (max(size[0], size[2]) / 2, size[1] / 2)),
                      box(nav=nav)])


def write(path, objects):
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"objects": objects}, f, ensure_ascii=False, indent=1)
        f.write("\n")
