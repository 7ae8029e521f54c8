#!/usr/bin/env python3
"""Writes the loader scene, the main scene and the UI button templates under data/.

The main scene's layout is easier to keep consistent in code than by hand: the catalog pages,
the buttons and their wiring all follow from the catalog lists below. Run it after changing the
catalog; the JSON it writes is what the app reads.

    tools/scenes/make_scenes.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# The catalog, in button order. Single items first, then batteries; six to a page.
SINGLE = []
BATTERIES = []
SHOW = []
CATALOG_FILE = os.path.join(ROOT, "tools", "scenes", "catalog.json")
with open(CATALOG_FILE) as f:
    catalog_lists = json.load(f)
SINGLE, BATTERIES, SHOW = catalog_lists["single"], catalog_lists["batteries"], catalog_lists["show"]
# Each item's name and one line about it (with how long it lasts) on its catalog button.
NAMES = catalog_lists.get("names", {})

W = 1080  # reference canvas width (a phone held upright: 1080 x 1920)


def rect(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    if amax is None:
        amax = amin
    return {"type": "UiRect", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def landscape(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    """Where a node goes while the screen is wider than tall."""
    if amax is None:
        amax = amin
    return {"type": "UiLandscapeRect", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


BACK_KEY = {"type": "UiBackKey"}


def stretch():
    return rect((0, 0), (1, 1), (0, 0), (0, 0))


def safe():
    """The whole screen but what a notch, rounded corners or a gesture bar cover: where buttons go."""
    return {"type": "UiSafeArea", "margin": 0}


def image(picture=None, color=(1, 1, 1, 1), raycast=True):
    c = {"type": "UiImage", "color": list(color), "raycastTarget": raycast}
    if picture:
        c["picture"] = picture
    return c


def text(s, size=48, color=(1, 1, 1, 1), bold=False, align=1, overflow=0):
    c = {"type": "UiText", "text": s, "fontSize": size, "color": list(color), "bold": bold, "align": align}
    if overflow:
        c["overflow"] = overflow  # 1 wraps, 2 cuts with an ellipsis
    return c


def call(node, comp, method, arg=None):
    c = {"node": node, "component": comp, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, pos, size, label, calls, amin=(0.5, 0.5), picture="ui_button", color=(0.16, 0.2, 0.42, 0.92),
           label_size=54, wide=None, back=False):
    n = {"name": name, "tag": "UI", "components": [rect(amin, None, pos, size), image(picture, color),
                                                   {"type": "UiButton", "onClick": calls}]}
    if wide:
        n["components"].append(landscape(*wide))
    if back:
        n["components"].append(BACK_KEY)
    if label:
        n["children"] = [{"name": "Label", "components": [stretch(), text(label, label_size, (1, 0.95, 0.85, 1), True)]}]
    return n


def icon_button(name, amin, pos, icon, calls, size=150, back=False):
    return {"name": name, "tag": "UI",
            "components": [rect(amin, None, pos, (size, size)), image("ui_circle", (0.08, 0.1, 0.22, 0.7)),
                           {"type": "UiButton", "onClick": calls}] + ([BACK_KEY] if back else []),
            "children": [{"name": "Icon", "components": [rect((0.5, 0.5), None, (0, 0), (size * 0.62, size * 0.62)),
                                                         image(icon, (1, 1, 1, 0.92), False)]}]}


def label(name, amin, pos, size, s, font, color=(1, 1, 1, 1), bold=False, wide=None, overflow=0):
    n = {"name": name, "components": [rect(amin, None, pos, size), text(s, font, color, bold, overflow=overflow)]}
    if wide:
        n["components"].append(landscape(*wide))
    return n


# The quality setting beside the privacy button: each tap switches between adaptive quality
# ("AUTO") and the full picture; the label says which is in force.
QUALITY = "Canvas/MenuPanel/MainMenu/Quality"
quality_button = button("Quality", (230, 120), (420, 100), "QUALITY: FULL", [call(QUALITY, "QualityButton", "Toggle")],
                        amin=(0.5, 0), color=(0.1, 0.12, 0.22, 0.8), label_size=38,
                        wide=((0.5, 0), None, (230, 100), (420, 100)))
quality_button["components"].append({"type": "QualityButton", "Label": {"node": QUALITY + "/Label"}})

pages_single = (len(SINGLE) + 5) // 6
pages_bat = (len(BATTERIES) + 5) // 6
catalog = SINGLE + [""] * (pages_single * 6 - len(SINGLE)) + BATTERIES
total_pages = max(1, pages_single + pages_bat)
pages = [{"name": "Page%d" % p, "components": [rect((0, 0), (0, 1), (W * p, 0), (W, 0), (0, 0.5))]}
         for p in range(total_pages)]

VIEW_H = 840  # height of the catalog's page view; pages are one reference width wide
C = (0.5, 0.5)

menu_panel = {"name": "MenuPanel", "components": [stretch(), image(None, (0.0, 0.0, 0.05, 0.35), False)], "children": [
    {"name": "MainMenu", "components": [safe()], "children": [
        label("Title", (0.5, 1), (0, -230), (1000, 170), "FIREWORKS", 128, (1, 0.85, 0.45, 1), True,
              wide=((0.5, 1), None, (0, -120), (1000, 150))),
        label("Subtitle", (0.5, 1), (0, -340), (1000, 70), "light one, watch the night sky", 44, (0.8, 0.82, 1, 0.9),
              wide=((0.5, 1), None, (0, -215), (1000, 70))),
        button("Single", (0, 260), (700, 160), "SINGLE ITEMS", [call("Menu", "Menu", "GoSubMenu", 0)],
               wide=(C, None, (-370, -20), (700, 160))),
        button("Batteries", (0, 60), (700, 160), "BATTERIES", [call("Menu", "Menu", "GoSubMenu", 1)],
               wide=(C, None, (370, -20), (700, 160))),
        button("ShowMode", (0, -140), (700, 160), "SHOW MODE", [call("Menu", "Menu", "GoShow")],
               wide=(C, None, (-370, -220), (700, 160))),
        button("Exit", (0, -340), (700, 160), "EXIT", [call("Menu", "Menu", "ExitApp")], color=(0.3, 0.1, 0.14, 0.9),
               wide=(C, None, (370, -220), (700, 160)), back=True),
        button("Privacy", (-230, 120), (420, 100), "PRIVACY", [call("Ads", "EmAds", "ShowGdpr")], amin=(0.5, 0),
               color=(0.1, 0.12, 0.22, 0.8), label_size=38, wide=((0.5, 0), None, (-230, 100), (420, 100))),
        quality_button,
    ]},
    {"name": "Catalog", "active": False, "components": [safe()], "children": [
        label("Header", (0.5, 1), (0, -110), (640, 90), "SINGLE ITEMS", 64, bold=True,
              wide=((0.5, 1), None, (0, -80), (640, 90))),
        # A swipe anywhere across the screen turns the page; the pages show in a viewport one
        # page wide in the middle ("View").
        {"name": "Pages", "components": [
            rect((0, 0.5), (1, 0.5), (0, 40), (0, VIEW_H)), landscape((0, 0.5), (1, 0.5), (0, -30), (0, VIEW_H)),
            {"type": "UiScrollRect", "content": {"node": "Canvas/MenuPanel/Catalog/Pages/Content"},
             "viewport": {"node": "Canvas/MenuPanel/Catalog/Pages/View"}, "horizontal": True,
             "vertical": False, "paging": True, "movementType": 1},
            image(None, (0, 0, 0, 0.0), True)], "children": [
            {"name": "Content", "components": [rect((0, 0), (0, 1), (0, 0), (W * total_pages, 0), (0, 0.5))],
             "children": pages},
            label("Hint", (0.5, 0), (0, 24), (1000, 44), "swipe sideways for more", 34, (0.8, 0.8, 0.9, 0.75)),
            {"name": "View", "components": [rect(C, None, (0, 0), (W, VIEW_H))]},
        ]},
        {"name": "Dots", "components": [rect(C, None, (0, 40 - VIEW_H // 2 - 40), (0, 30)),
                                        landscape(C, None, (0, -30 - VIEW_H // 2 - 40), (0, 30)),
                                        {"type": "UiRowLayout", "spacing": 22, "padding": 0}], "children": [
            {"name": "Dot", "components": [rect(C, None, (0, 0), (26, 26)), image("ui_circle", (1, 0.9, 0.7, 0.35), False)]},
        ]},
    ]},
    # After the catalog: drawn over its swipe band, and found first by a touch.
    {"name": "SingleMenu", "active": False, "components": [safe()], "children": [
        icon_button("Back", (0, 1), (110, -110), "icon_back", [call("Menu", "Menu", "GoMainMenu", 0)], back=True),
    ]},
    {"name": "MrtMenu", "active": False, "components": [safe()], "children": [
        icon_button("Back", (0, 1), (110, -110), "icon_back", [call("Menu", "Menu", "GoMainMenu", 1)], back=True),
        button("Build", (0, 300), (760, 150), "BUILD YOUR OWN BATTERY",
               [call("Canvas/ConstructorPanel", "UiPanelToggle", "Show")], amin=(0.5, 0), label_size=36,
               color=(0.35, 0.22, 0.05, 0.92), wide=((1, 1), None, (-330, -80), (600, 110))),
    ]},
]}

game_panel = {"name": "GamePanel", "active": False, "components": [
    safe(), {"type": "LightHint", "menu": {"node": "Menu"}, "hint": {"node": "Canvas/GamePanel/Hint"}},
    {"type": "ReplayOffer", "menu": {"node": "Menu"}, "button": {"node": "Canvas/GamePanel/Replay"}}], "children": [
    icon_button("Back", (0, 1), (110, -110), "icon_back", [call("Menu", "Menu", "GoMenu", False)], back=True),
    icon_button("Zoom", (1, 0), (-130, 150), "icon_zoom_in", [call("CameraRig", "CameraController", "ZoomButton")], 180),
    icon_button("Director", (1, 0), (-330, 150), "icon_director", [call("CameraRig", "DirectorCamera", "Toggle")], 180),
    icon_button("AutoZoom", (0, 0), (130, 150), "icon_autozoom_on", [call("Menu", "Menu", "AutoZoomEvent")], 180),
    label("Hint", (0.5, 0), (0, 320), (1000, 70), "tap the firework to light it", 44, (1, 0.95, 0.8, 0.85)),
    dict(button("Replay", (0, 330), (480, 120), "LIGHT IT AGAIN", [call("Canvas/GamePanel", "ReplayOffer", "Replay")],
                amin=(0.5, 0), label_size=44, color=(0.35, 0.22, 0.05, 0.92)), active=False),
]}

show_panel = {"name": "ShowPanel", "active": False, "components": [
    safe(), {"type": "ShowHint", "show": {"node": "Show"}, "hint": {"node": "Canvas/ShowPanel/Hint"}}], "children": [
    icon_button("Back", (0, 1), (110, -110), "icon_back",
                [call("Menu", "Menu", "GoMenu", True), call("Show", "Show", "EndShow")], back=True),
    icon_button("Zoom", (1, 1), (-110, -110), "icon_zoom_in", [call("CameraRig", "CameraController", "ZoomButton")]),
    icon_button("Director", (1, 1), (-280, -110), "icon_director", [call("CameraRig", "DirectorCamera", "Toggle")]),
    {"name": "Strip", "tag": "UI", "components": [
        rect((0, 0), (1, 0), (0, 150), (0, 260), (0.5, 0.5)), image(None, (0, 0, 0.05, 0.55), True),
        {"type": "UiScrollRect", "content": {"node": "Canvas/ShowPanel/Strip/Content"}, "horizontal": True,
         "vertical": False, "movementType": 2}], "children": [
        {"name": "Content", "components": [rect((0, 0.5), None, (0, 0), (230 * len(SHOW) + 30, 220), (0, 0.5)),
                                           {"type": "UiGroup"}, {"type": "UiRowLayout", "spacing": 30, "padding": 30}]},
    ]},
    # Held sideways the cells stand just above the strip, so the hint goes up between the buttons.
    label("Hint", (0.5, 0), (0, 330), (1000, 60), "tap an item to place it; tap it again to take it away", 36,
          (1, 0.95, 0.8, 0.8), overflow=1, wide=((0.5, 1), None, (0, -110), (1000, 60))),
]}

constructor_panel = {"name": "ConstructorPanel", "active": False,
                     "components": [stretch(), image(None, (0.01, 0.01, 0.04, 0.95), True),
                                    {"type": "UiPanelToggle", "covers": [{"node": "Canvas/MenuPanel"}]},
                                    BACK_KEY],
                     "children": [{"name": "Create", "use": "ConstructorScreen", "children": [
                         {"name": "Back", "components": [{"type": "UiButton", "onClick": [
                             call("Canvas/ConstructorPanel", "UiPanelToggle", "Hide")]}]},
                         {"name": "AutoZoom", "components": [{"type": "UiButton", "onClick": [
                             call("Menu", "Menu", "AutoZoomEvent")]}]}]}]}

# Top left, just right of the back buttons: clear of the titles, the constructor's panel, the
# "?" and catalog buttons on the right and the show strip along the bottom, at every shape.
fps = {"name": "FPS", "components": [rect((0, 1), None, (200, -6), (200, 40), (0, 1)), safe(),
                                     text(" FPS", 30, (0.7, 0.8, 0.9, 0.6), False, 0),
                                     {"type": "FPS", "text": {"node": "Canvas/FPS"}}]}

canvas = {"name": "Canvas", "components": [
    {"type": "UiCanvas", "referenceResolution": [1080, 1920], "scaleMode": 1, "turnWithScreen": True}, stretch()],
    "children": [menu_panel, game_panel, show_panel, constructor_panel, fps]}

main = {"scene": 1, "nodes": [
    {"name": "CameraRig", "position": [0, 1, 0], "components": [{
        "type": "CameraController", "Enabled": False, "Cam": {"node": "CameraRig/Main Camera"},
        "RotationSpeed": 180, "FarRotationSpeed": 120, "AngleSpeed": 1, "FarAngleSpeed": 1, "Inertia": 3.5,
        "TZoomSpeed": 1.5, "TFarZoomSpeed": 1.5, "FarAngleClampMax": 359,
        "LupaImage": [{"node": "Canvas/GamePanel/Zoom/Icon"}, {"node": "Canvas/ShowPanel/Zoom/Icon"}],
        "LupaM": "icon_zoom_in", "LupaP": "icon_zoom_out"},
        {"type": "DirectorCamera", "Rig": {"node": "CameraRig"},
         "Icons": [{"node": "Canvas/GamePanel/Director/Icon"}, {"node": "Canvas/ShowPanel/Director/Icon"}]}],
     "children": [{"name": "Main Camera", "position": [0, 0, -15],
                   "components": [{"type": "Camera", "fieldOfView": 60, "farClip": 1500}]}]},
    canvas,
    {"name": "Menu", "components": [
        {"type": "Menu", "MenuPanel": {"node": "Canvas/MenuPanel"}, "GamePanel": {"node": "Canvas/GamePanel"},
         "ShowPanel": {"node": "Canvas/ShowPanel"}, "MainMenu": {"node": "Canvas/MenuPanel/MainMenu"},
         "SingleMenu": {"node": "Canvas/MenuPanel/SingleMenu"}, "MrtMenu": {"node": "Canvas/MenuPanel/MrtMenu"},
         "PyroList": [({"template": t} if t else None) for t in catalog],
         "ButtonPrefab": {"template": "CatalogButton"}, "Content": {"node": "Canvas/MenuPanel/Catalog/Pages/Content"},
         "ButtonsPos": [[190, 215], [540, 215], [890, 215], [190, -155], [540, -155], [890, -155]],
         "PyroNames": [NAMES.get(t, ["", ""])[0] for t in catalog],
         "PyroInfo": [NAMES.get(t, ["", ""])[1] for t in catalog],
         "Camera": {"node": "CameraRig"}, "AutoZoomButton": {"node": "Canvas/GamePanel/AutoZoom/Icon"},
         "OtherAutoZoomButtons": [{"node": "Canvas/ConstructorPanel/Create/AutoZoom"}],
         "AutoZoomOn": "icon_autozoom_on", "AutoZoomOff": "icon_autozoom_off", "Ads": {"node": "Ads"}},
        {"type": "CatalogPages", "Catalog": {"node": "Canvas/MenuPanel/Catalog"},
         "Scroll": {"node": "Canvas/MenuPanel/Catalog/Pages"}, "Header": {"node": "Canvas/MenuPanel/Catalog/Header"},
         "Dots": {"node": "Canvas/MenuPanel/Catalog/Dots"},
         "Hint": {"node": "Canvas/MenuPanel/Catalog/Pages/Hint"}, "Kinds": ["SINGLE ITEMS", "BATTERIES"],
         "SubMenus": [{"node": "Canvas/MenuPanel/SingleMenu"}, {"node": "Canvas/MenuPanel/MrtMenu"}],
         "FirstPages": [0, pages_single]}]},
    {"name": "Show", "components": [{"type": "Show", "PlacedMark": {"template": "PlacedMark"},
                                     "Pyrotechnics": [{"template": t} for t in SHOW],
                                     "PyroPos": [[-12, 18], [0, 18], [12, 18], [-12, 6], [0, 6], [12, 6], [-12, -6],
                                                 [0, -6], [12, -6]],
                                     "ButtonPrefab": {"template": "ShowButton"},
                                     "ScrollContent": {"node": "Canvas/ShowPanel/Strip/Content"}}]},
    {"name": "Ads", "components": [{"type": "EmAds"}]},
    # A quiet night under everything, so the end of an item is not dead silence; quiet enough
    # that a burning fuse stands out over it.
    {"name": "Night", "components": [{"type": "SoundSource", "clip": "night_ambience", "loop": True,
                                      "playOnAwake": True, "spatialBlend": 0, "volume": 0.5}]},
]}

loader = {"scene": 0, "nodes": [
    {"name": "Main Camera", "position": [0, 2, -10], "rotation": [-10, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"name": "Canvas", "components": [
        {"type": "UiCanvas", "referenceResolution": [1080, 1920], "scaleMode": 1, "turnWithScreen": True}, stretch()],
     "children": [
         {"name": "Background", "components": [stretch(), image(None, (0.01, 0.01, 0.04, 1), False)]},
         label("Loading", (0.5, 0.5), (0, 0), (900, 160), "LOADING", 96, (1, 0.85, 0.45, 0), True),
         fps]},
    {"name": "Loader", "components": [{"type": "SceneLoader", "loadingText": {"node": "Canvas/Loading"}}]},
]}

buttons = {"templates": [
    {"id": "CatalogButton", "name": "CatalogButton", "tag": "UI",
     "components": [rect((0, 0.5), None, (0, 0), (260, 260)), image(None, (1, 1, 1, 1)), {"type": "UiButton"}],
     "children": [{"name": "Frame", "components": [stretch(), image("ui_ring", (1, 0.85, 0.5, 0.5), False)]},
                  # The labels take nearly the whole column (350 units apart), so names fit whole.
                  {"name": "Name", "components": [rect((0.5, 0), None, (0, -6), (346, 46), (0.5, 1)),
                                                  text("", 35, (1, 0.95, 0.85, 1), True, overflow=2)]},
                  {"name": "Info", "components": [rect((0.5, 0), None, (0, -52), (346, 36), (0.5, 1)),
                                                  text("", 27, (0.8, 0.82, 1, 0.85), overflow=2)]}]},
    {"id": "ShowButton", "name": "ShowButton", "tag": "UI",
     "components": [rect((0, 0.5), None, (0, 0), (200, 200)), image(None, (1, 1, 1, 1)), {"type": "UiButton"}],
     # Marks the tile of the item placed last.
     "children": [{"name": "Selected", "active": False,
                   "components": [stretch(), image("ui_ring", (1, 0.85, 0.4, 1), False)]}]},
]}

HEADER = "// Written by tools/scenes/make_scenes.py from tools/scenes/catalog.json; edit those instead.\n"
for name, doc in (("scenes/main.json", main), ("scenes/loader.json", loader), ("ui/buttons.json", buttons)):
    with open(os.path.join(ROOT, "data", name), "w") as f:
        f.write(HEADER + json.dumps(doc, indent=1) + "\n")
print("catalog: %d single, %d batteries, %d pages; show: %d" % (len(SINGLE), len(BATTERIES), total_pages, len(SHOW)))
