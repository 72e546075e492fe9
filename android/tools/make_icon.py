#!/usr/bin/env python3
"""Writes the app's launcher icon as vector drawables: a village's roofs and a church tower
against the night, a full moon, one lit window and a pair of red eyes in a dark one.

    python3 android/tools/make_icon.py        (from the repository's root; commit what it writes)

Shapes are given on the adaptive icon's 108-unit canvas, whose middle 66 units always show.
"""
import os

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "src", "main", "res")

NIGHT = "#FF0E1A2B"
HAZE = "#FF1C2D45"
MOON = "#FFE9E1C4"
SHADOW = "#FF05080D"
LAMP = "#FFF2B84B"
EYES = "#FFD7261E"


def rect(x0, y0, x1, y1):
    return f"M{x0},{y0}H{x1}V{y1}H{x0}Z"


def circle(cx, cy, r):
    return f"M{cx - r},{cy}A{r},{r} 0 1,0 {cx + r},{cy}A{r},{r} 0 1,0 {cx - r},{cy}Z"


def poly(*pts):
    return "M" + "L".join(f"{x},{y}" for x, y in pts) + "Z"


# The background: the night, lighter toward the horizon, with a few stars.
BACKGROUND = [
    (NIGHT, rect(0, 0, 108, 108)),
    (HAZE, rect(0, 62, 108, 108)),
    (MOON, circle(30, 30, 0.8) + circle(44, 22, 0.6) + circle(84, 26, 0.7) + circle(24, 46, 0.5)),
]

# The foreground: moon, roofs, tower, ground, the lit window and the eyes.
FOREGROUND = [
    (MOON, circle(66, 38, 10)),
    (SHADOW,
     rect(0, 78, 108, 108)
     + poly((28, 80), (28, 62), (41, 50), (54, 62), (54, 80))
     + poly((55, 80), (55, 66), (65, 57), (75, 66), (75, 80))
     + poly((76, 80), (76, 54), (79.5, 44), (83, 54), (83, 80))),
    (LAMP, rect(37, 66, 43, 72)),
    (EYES, circle(62.5, 71, 1.1) + circle(67.5, 71, 1.1)),
]


def vector(layers, size):
    paths = "\n".join(f'    <path android:fillColor="{c}" android:pathData="{d}" />' for c, d in layers)
    return (
        '<?xml version="1.0" encoding="utf-8"?>\n'
        "<!-- Written by android/tools/make_icon.py: change that script and run it again. -->\n"
        '<vector xmlns:android="http://schemas.android.com/apk/res/android"\n'
        f'    android:width="{size}dp" android:height="{size}dp"\n'
        '    android:viewportWidth="108" android:viewportHeight="108">\n'
        f"{paths}\n"
        "</vector>\n"
    )


FILES = {
    "drawable/ic_launcher_background.xml": vector(BACKGROUND, 108),
    "drawable/ic_launcher_foreground.xml": vector(FOREGROUND, 108),
    # Android 8 and later: an adaptive icon, masked by the launcher.
    "mipmap-anydpi-v26/ic_launcher.xml": (
        '<?xml version="1.0" encoding="utf-8"?>\n'
        "<!-- Written by android/tools/make_icon.py. -->\n"
        '<adaptive-icon xmlns:android="http://schemas.android.com/apk/res/android">\n'
        '    <background android:drawable="@drawable/ic_launcher_background" />\n'
        '    <foreground android:drawable="@drawable/ic_launcher_foreground" />\n'
        "</adaptive-icon>\n"
    ),
    # Before: the two layers one on the other.
    "mipmap/ic_launcher.xml": (
        '<?xml version="1.0" encoding="utf-8"?>\n'
        "<!-- Written by android/tools/make_icon.py. -->\n"
        '<layer-list xmlns:android="http://schemas.android.com/apk/res/android">\n'
        '    <item android:drawable="@drawable/ic_launcher_background" />\n'
        '    <item android:drawable="@drawable/ic_launcher_foreground" />\n'
        "</layer-list>\n"
    ),
}


def main():
    for name, text in FILES.items():
        path = os.path.join(RES, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
