#!/usr/bin/env bash
# Horizon levelling on real photographs: fetches Debian packages of photographs into a cache,
# unpacks them and runs vantrel-horizon on a fixed set of pictures that hold a real horizon or
# real verticals. Not part of CI (it downloads). Usage: horizon-quality.sh [BUILD_DIR]
set -euo pipefail
. "$(dirname "$0")/quality-photographs.sh"

build=${1:-build}
cache=${QUALITY_CACHE:-$build/quality-cache}
packages=(lomiri-wallpapers-16.04 lomiri-wallpapers-20.04 mate-backgrounds opencv-doc palapeli-data scribus-template tuxtype-data
  tuxpaint-data lxqt-themes digikam-data plasma-workspace-wallpapers)

fetch_photographs "$cache" "${packages[@]}"

walls=$cache/root/usr/share/backgrounds
samples=$cache/root/usr/share/doc/opencv-doc/examples
tux=$cache/root/usr/share/tuxtype/images
plasma=$cache/root/usr/share/wallpapers
# One photograph a line, each with a clear horizon or clear verticals. "@ANGLE" is the
# straightening that levels it as published, measured by hand: on a horizon, a line fitted to the
# tone step across the whole width; on buildings, the lean of the long verticals fitted against
# their column and read at the frame's centre column, which stays upright whatever the camera's
# tilt up or down (only the roll leans it). Left out for want of one clear line: the aerial views,
# a hilly meadow, mountain ridges, an estuary whose far shore bends.
photos=(
  "$walls/Infinite-Sea_by_Aury88.jpg@0"          # sea horizon under the night sky
  "$walls/mate/nature/Dune.jpg@-1.0"             # soft sea horizon behind leaning grass
  "$walls/mate/nature/Storm.jpg@0"               # field horizon under storm clouds, rails blurred by motion
  "$samples/hfs/data/001.jpg@-0.8"               # lake shore
  "$samples/data/building.jpg@-1.4"              # office block, looking up
  "$samples/data/home.jpg@+0.4"                  # palace front, looking steeply up
  "$samples/reg/home.png@+1.4"                   # small house front
  "$samples/data/leuvenA.jpg@-0.6"               # street of brick houses
  "$samples/data/leuvenB.jpg@-0.5"               # the same street, other view
  "$samples/text/scenetext01.jpg@+1.1"           # sign post before a street
  "$samples/text/scenetext02.jpg@-1.1"           # road sign under trees
  "$samples/text/scenetext03.jpg@-2.5"           # arcade, looking up
  "$samples/text/scenetext04.jpg@+1.1"           # shed before a wall
  "$samples/text/scenetext06.jpg@-1.9"           # shop front, looking up
  "$samples/data/basketball1.png@+0.4"           # room: door frame and wall corner
  "$samples/data/basketball2.png@+0.5"           # the same room a moment later
  "$samples/data/messi5.jpg@+0.7"                # football pitch before the stands
  "$samples/data/left.jpg@-3.0"                  # books standing on a table
  "$walls/friends_by_Aitzol_Berasategi.jpg@+0.1" # wooden house, planks and posts
  "$walls/Wine_by_Jakkub_Mede.jpg@-1.8"          # room: speakers, wall, table
  "$cache/root/usr/share/tuxpaint/templates/sheep.jpg@+0.8"                # tree line over a meadow of sheep
  "$cache/root/usr/share/lxqt/wallpapers/this-is-not-windows.jpg@0"        # hedge row over a ploughed field
)

# Levels re-measured on the full-size originals, where the detector's readings sit off them by the
# same amount at every turn (edge positions to a tenth of a pixel, "x@y" or "y@x"; a level is kept
# unless lines that agree with each other move it by 0.2 or more):
# - left (612x459): no room line in view, only the books, which may lean: "Basic Electronics" left
#   edge 257.0@137 to 268.8@317 (-3.75), its right edge 395.2@114 to 398.5@194 (-2.4), its spine
#   fold 292.9@230 to 297.3@310 (-3.1), the other book's cover edge 257.4@142 to 271.9@362 (-3.8).
#   They spread over 1.4 degrees around -3.3: -3.0 kept.
# - friends (2056x3088): the camera looks down, so the verticals lean more the farther they stand
#   from the centre column (1028): left wall's drain pipe 157.4@40 to 176.2@1640 (-0.64, column
#   167), door frame 570.3@40 to 584.0@1640 (-0.49, column 577), the post beside the window
#   1108.0@40 to 1099.8@1280 and 1126.3@40 to 1121.2@1280 (+0.27 and +0.24, columns 1104 and 1124).
#   Their lean fitted against their column reads +0.13 at the centre column (+0.13 without the
#   pipe): +0.1. The rope across the frame is no level line, siding and planks recede.
# - Dune (1680x1050): the soft sea horizon's half-tone row per 8-pixel strip, 347@4 to 327@1668
#   (-0.4 to -0.7 with the tone bands chosen), its halves -0.3 and -0.7 to -1.3: one line that is not
#   straight in the picture and no second one: -1.0 kept.
# - messi5 (548x342): the grass edge 263.8@2 to 264.7@542 (+0.1), the stand's rails 102.4@402 to
#   104.7@542 (+1.0) and 141.6@372 to 143.8@540 (+0.8): their tilt changes with the row (the stand
#   recedes) and nothing is plumb: +0.7 kept.

# - sheep (1138x665): the thin bright line under the far tree line, per 76-pixel strip, 302@38,
#   304@114, 306@266, 308@494, 310@646, 312@798, 314@950, 316@1026: +0.8. The plain lies a
#   kilometre off and more, where a line on the ground sits within a pixel or two of the horizon.
# - this-is-not-windows (2048x1536): the foot of the hedge row over the ploughed field, per
#   128-pixel strip, 1309@64, 1310@320, 1313@448, 1310@832, 1308@1216, 1311@1600, 1309@1984: 0.

# Shorelines and their reflections in still water, where the shore's own edge is weak or broken
# (rock meets its reflection, a far shore through mist). Levelled on the waterline, the thin line
# where the shore meets the water, per 60- to 120-pixel crop on the full-size original, "y@x":
# - kcas9 (1280x1024): a rock face over a lake, 792@60, 789.5@360, 794@660, 801@960, 804@1220; the
#   fit through all +0.7, but the line bends (left half +0.2, right half +1.1): the truth lies
#   within about half a degree of +0.7.
# - kcas5 (1280x1024): a misty lake between two headlands, the bright line where they meet the
#   water 385.8@40, 383.7@650, 380.8@880, 381.4@1090: -0.3.
# The packages hold few such photographs, so lakes are also composed: a photograph without water,
# levelled as above (0 where no line tells its level), its lower part replaced by still water
# mirroring the part above ("@ANGLE:SHORE", the shore SHORE of the height from the top), cut where
# a lake could lie: a meadow's edge under a wood, a volcano's wooded foot, the haze under a ridge,
# the foot of a street's houses, under a far tree line, under a hedge row. The water is level by
# construction.
shore=(
  "$tux/kcas9.jpg@+0.7"                                     # rock face and its reflection
  "$tux/kcas5.jpg@-0.3"                                     # far shore of a misty lake, rocks before it
  "$walls/aitzgorri_by_Aitzol_Berasategi.jpg@0:0.62"        # autumn wood under a mountain
  "$tux/kcas6.jpg@0:0.72"                                   # wooded foot of a volcano
  "$cache/root/usr/share/lxqt/wallpapers/Valendas.png@0:0.8"  # ridges in haze
  "$samples/data/leuvenA.jpg@-0.6:0.75"                     # street of brick houses
  "$cache/root/usr/share/tuxpaint/templates/sheep.jpg@+0.8:0.47"           # a far tree line over a lake
  "$cache/root/usr/share/lxqt/wallpapers/this-is-not-windows.jpg@0:0.853"  # green hills and a hedge row over a lake
)

# Long straight lines that are not level under a soft horizon: a reading of those lines turns the
# frame visibly wrong, so "nothing" is a fair answer and they are tallied apart. Levelled on the
# far waterline, the tone step (or thin bright line) where calm water meets the far shore, per
# 16-pixel strip on the full-size original, "y@x":
# - cincinnati-bridge (1302x953): 694.7@88 to 694.8@296 left of the pier, 694.7@648 to 692.4@1080
#   between pier and boat (-0.3), 691.5@1204 to 691.9@1268 right of the boat; through all three
#   -0.2. The tower's pier flares at its foot and gives no plumb line.
# - sunset (1024x768): the bright line along the far seawall, 561.6@338 to 561.7@482, then
#   rising to 565.1@770 (+0.5 over its right half): +0.2.
# - BytheWater (2560x1600): deck boards receding to the right under a lake whose far shore is out
#   of focus; the half-tone row where the dark shore meets the lighter water, per 160-pixel strip,
#   434.4@80, 426.5@400, 415.1@720, 418.5@1040, 415.2@1360, 401.1@1680, 395.5@2000 (sun glints on
#   the water beyond): -0.9, known within about half a degree.
# Left out: Bridge_by_Sander_Klootwijk (its far skyline gives +0.85 and the far waterline +0.9,
# yet the low shore of the estuary -0.1: the truth is not known within 1.5 degrees), the
# gimp-help power-lines (its poles lean, no horizon shows), forests and meadows without a horizon
# (below).
receding=(
  "$cache/root/usr/share/palapeli/collection/cincinnati-bridge.jpg@-0.2"  # bridge deck and cables over a river at night
  "$cache/root/usr/share/scribus/templates/br2/sunset.jpg@+0.2"           # cloud streaks over a city's waterline
  "$plasma/BytheWater/contents/images/2560x1600.jpg@-0.9"                  # deck boards before a lake, its far shore blurred
)

# Real photographs of water, none composed: still lakes mirroring their shores, a calm sea, a rough
# sea under a cliff. The Debian packages searched for more (ukui-wallpapers, gnome-backgrounds,
# sway-backgrounds, lomiri-wallpapers, fotoxx-common, tuxmath-data, gimp-help-en, stellarium-data,
# marble-data, openshot-qt, kodi-data, neverball-data, extremetuxracer-data, puzzle-jigsaw, tetzle,
# gfxboot-themes, python-skimage-doc) hold none with a horizon or shore to measure.
# - kcas1 (1280x1024): the sea horizon left of the cliff, tone step per 64-pixel strip,
#   355.2@32, 355.0@288, 354.6@480, 354.5@608: -0.07, so 0.
# Real lakes, none composed, levelled on the waterline per strip of a sixteenth of the width:
# - body-background (4032x3024): a red hill over a calm lake, an island of reeds breaking its
#   reflection; the thin bright waterline at 1662@126, 1663@630, 1664@1134, 1661@1890,
#   1662@2394, 1665@2898: 0.
# - DarkestHour (2560x1600): islands in mist and their reflections; the thin light waterline
#   1070@80, 1068@400, 1066@880, 1065@1360, 1066@1840, 1070@2320 (the lens bends it): 0.
# - EveningGlow (2560x1600): boats before a lake, its far shore's waterline (tone step)
#   615.4@80, 617.6@400, 616.5@720, 618.8@1200, 622.0@1520 (a jetty beyond): +0.3.
# - summer_1am (2560x1600): a calm lake at dusk, reeds before it; the thin bright waterline
#   1068@80, 1073@560, 1072@1040, 1070@1520, 1071@2000, 1069@2480 (bent by the lens): 0.
# BytheWater, whose far shore is out of focus behind a deck, is tallied with the receding lines.
water=(
  "$tux/kcas9.jpg@+0.7"                          # rock face and its reflection in a still lake
  "$tux/kcas5.jpg@-0.3"                          # misty lake between two headlands
  "$samples/hfs/data/001.jpg@-0.8"               # lake between wooded shores, their reflections
  "$walls/Infinite-Sea_by_Aury88.jpg@0"          # calm sea under the night sky
  "$tux/kcas1.jpg@0"                             # rough sea, long exposure, under a cliff
  "$cache/root/usr/share/digikam/about/images/body-background.jpg@0"  # red hill over a calm lake
  "$plasma/DarkestHour/contents/images/2560x1600.jpg@0"              # islands in mist, mirrored
  "$plasma/EveningGlow/contents/images/2560x1600.jpg@+0.3"           # boats before a lake at dusk
  "$plasma/summer_1am/contents/images/2560x1600.jpg@0"               # calm lake, reeds before it
)

# No horizon and nothing upright to level on: any reading levels the frame on something that is
# not level. Trunks of a wood lean each its own way by a few degrees.
none=(
  "$walls/life_by_Aitzol_Berasategi.jpg"                  # brook between rocks in a wood, no sky
  "$walls/mate/nature/Wood.jpg"                           # deck boards receding out of focus, no horizon
  "$tux/kcas11.jpg"                                       # rice terraces seen from above, no sky
  "$cache/root/usr/share/tuxpaint/templates/corn_maze.jpg"  # a path between maize stalks, no sky
  "$walls/mate/nature/GreenMeadow.jpg"                    # a lawn close up, blades leaning every way
  "$cache/root/usr/share/tuxpaint/templates/ocean_waves.jpg" # surf breaking, no horizon in view
)

# Floors receding under a soft horizon. The packages hold no such photograph beyond Storm above (its
# road and guard rail recede under the field's horizon), so the frames are composed: a level
# photograph with a straight horizon, its far part softened, under a sharp plank floor in perspective
# whose boards recede to a point on that horizon (left of, inside and right of the frame).
# "@ANGLE:HORIZON:VANISH": the photograph's level as above, the row where its horizon crosses the
# centre column in the levelled frame (a share of the height; the tone step's row in column strips
# at 3-13 %, 45-55 % and 87-97 % of the width: Infinite-Sea's sea horizon 0.7039, 0.7043, 0.7051;
# 001's waterline 0.4677, 0.4718, 0.4758) and the vanishing point's column (a share of the width).
floor=(
  "$walls/Infinite-Sea_by_Aury88.jpg@0:0.7043:-0.3"
  "$walls/Infinite-Sea_by_Aury88.jpg@0:0.7043:0.3"
  "$walls/Infinite-Sea_by_Aury88.jpg@0:0.7043:1.4"
  "$samples/hfs/data/001.jpg@-0.8:0.4718:-0.4"
  "$samples/hfs/data/001.jpg@-0.8:0.4718:1.2"
)

cmake --build "$build" --target vantrel-horizon >/dev/null
"$build/bench/vantrel-horizon" "${photos[@]}" --shore "${shore[@]}" --water "${water[@]}" --receding "${receding[@]}" --none "${none[@]}" --floor "${floor[@]}"
