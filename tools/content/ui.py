"""UI building blocks: rectangles, images, texts, buttons bound to operations."""
from scene import obj, comp, ref

# Anchors by name: (anchorMin, anchorMax, pivot).
ANCHORS = {
    "bottom_left": ((0, 0), (0, 0), (0, 0)),
    "bottom_right": ((1, 0), (1, 0), (1, 0)),
    "top_left": ((0, 1), (0, 1), (0, 1)),
    "top_right": ((1, 1), (1, 1), (1, 1)),
    "center": ((0.5, 0.5), (0.5, 0.5), (0.5, 0.5)),
    "top": ((0.5, 1), (0.5, 1), (0.5, 1)),
    "bottom": ((0.5, 0), (0.5, 0), (0.5, 0)),
    "right": ((1, 0.5), (1, 0.5), (1, 0.5)),
    "stretch": ((0, 0), (1, 1), (0.5, 0.5)),
    "right_half": ((0.5, 0), (1, 1), (0.5, 0.5)),
}


def rect(anchor, pos=(0, 0), size=(100, 100)):
    amin, amax, pivot = ANCHORS[anchor]
    return comp("UIRect", anchorMin=list(amin), anchorMax=list(amax), pivot=list(pivot),
                anchoredPosition=list(pos), sizeDelta=list(size))


def call(target, component, method, arg=None):
    e = {"target": ref(target), "component": component, "method": method}
    if arg is not None:
        e["arg"] = arg
    return e


def panel(name, anchor="stretch", pos=(0, 0), size=(0, 0), color=None, active=None, children=None, comps=None):
    cs = [rect(anchor, pos, size)]
    if color is not None:
        cs.append(comp("Image", color=list(color), raycastTarget=False))
    return obj(name, active=active, comps=cs + (comps or []), children=children)


def text(name, value, anchor="center", pos=(0, 0), size=(200, 40), font=24, color=(1, 1, 1, 1), align=None,
         bold=False, active=None):
    t = comp("Text", text=value, fontSize=font, color=list(color), bold=bold, raycastTarget=False)
    if align is not None:
        t["alignment"] = align
    return obj(name, active=active, comps=[rect(anchor, pos, size), t])


def image(name, anchor, pos, size, color, active=None, **fields):
    return obj(name, active=active, comps=[rect(anchor, pos, size), comp("Image", color=list(color), **fields)])


def button(name, label, anchor, pos, size, on_click=(), color=(0.85, 0.85, 0.85, 0.55), active=None, font=20,
           comps=None, interactable=True):
    b = comp("Button", color=list(color), onClick=list(on_click))
    if not interactable:
        b["interactable"] = False
    children = [text("Texto", label, "stretch", size=(0, 0), font=font, color=(0.05, 0.05, 0.05, 1))] if label else None
    return obj(name, active=active, comps=[rect(anchor, pos, size), b] + (comps or []), children=children)


# The HUD's controls: a dark see-through plate, light rim, our own icon, a small light label.
PLATE = (0.07, 0.07, 0.09, 0.5)
LABEL = (0.95, 0.93, 0.88, 1)


def control(name, label, icon, anchor, pos, size, on_click=(), shape="disc", color=PLATE, active=None, font=16,
            comps=None):
    """A round (or rounded) touch control with an icon and, below it, a short label."""
    b = comp("Button", color=list(color), onClick=list(on_click), sprite=shape, icon=icon,
             pressedColor=[1, 1, 1, 1])
    w, h = size
    children = None
    if label and not icon:
        children = [text("Texto", label, "stretch", size=(0, 0), font=font, color=LABEL)]
    elif label:
        # Under the icon, inside the plate (a round one is narrower near its foot).
        lw = w * (0.86 if shape == "disc" else 0.94)
        children = [text("Texto", label, "bottom", (0, h * (0.1 if shape == "disc" else 0.05)), (lw, font + 8),
                         font=font, color=LABEL)]
    return obj(name, active=active, comps=[rect(anchor, pos, size), b] + (comps or []), children=children)
