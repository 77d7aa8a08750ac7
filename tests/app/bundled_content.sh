#!/bin/sh
# Runs the bundled content headless and checks the trace it gives.
#   bundled_content.sh scenes FIELDOPS CONTENT DATA   every scene of the build list starts clean
#   bundled_content.sh flow FIELDOPS CONTENT DATA     the campaign demo, twice on one data folder
#   bundled_content.sh ends FIELDOPS CONTENT DATA     each level's own demo, from a fresh data folder
set -u
mode=$1 fieldops=$2 content=$3 data=$4
failed=0

fail() {
    echo "FAIL: $*"
    failed=1
}

# The trace of one run, printed for the log and kept in $out.
play() {
    out=$("$fieldops" --headless --content "$content" --data-dir "$data" --trace "$@" 2>&1)
    code=$?
    printf '%s\n' "$out"
    [ $code -eq 0 ] || fail "exit $code from: $*"
}

# Every pattern matches a line of $out, each on a later line than the one before.
expect_in_order() {
    what=$1
    shift
    printf '%s\n' "$out" | awk -v what="$what" '
        BEGIN { n = ARGC - 1; for (i = 1; i <= n; i++) want[i] = ARGV[i]; ARGC = 1; at = 1 }
        at <= n && index($0, want[at]) { at++ }
        END { if (at <= n) { print "FAIL: " what ": no \"" want[at] "\" after the lines before it"; exit 1 } }
    ' "$@" || failed=1
}

expect_none() {
    if printf '%s\n' "$out" | grep -F -e "$2" >/dev/null; then fail "$1: unexpected \"$2\""; fi
}

# No unset reference and no runtime complaint.
expect_clean() {
    expect_none "$1" " missing "
    if printf '%s\n' "$out" | grep -F '[runtime]' >/dev/null; then
        fail "$1: a runtime complaint"
    fi
}

case $mode in
scenes)
    for scene in $("$fieldops" --content "$content" --list-scenes | cut -d' ' -f2); do
        play --scene "$scene" --frames 60
        expect_clean "$scene"
    done
    ;;
flow)
    button=Canvas/Page1/Mission2/PushButton.interactable
    rm -rf "$data"
    play --input "$content/demos/flow.json" --watch "$button" --watch AmmoMission::ammoCount
    expect_in_order "first run" "scene level0 0" "scene MenuLevel 1" "watch $button false" "scene Mission1 2" \
        "active Canvas/Pause true" "timescale 0.000" "active Canvas/Pause false" "timescale 1.000" \
        "watch AmmoMission::ammoCount 3" "active Exit true" "store Level 2" "scene Mission2 3" "active Canvas/Pause true" "scene level0 0"
    expect_none "first run" "[runtime]"
    expect_none "first run" " missing "
    # The release was stored: a new process opens Mission2 from the start.
    play --input "$content/demos/flow.json" --watch "$button"
    expect_in_order "second run" "scene MenuLevel 1" "watch $button true" "scene Mission1 2"
    expect_none "second run" "watch $button false"
    ;;
ends)
    # demo | what it watches | what it must lead to, in order | what it must never print (lists split on ';').
    # A demo plays the scene its name starts with: Mission16-fail plays Mission16. Mission1-rig drives the player's
    # rig: walk, jump, crouch, lean, third person, the rifle's scope through first person, and back.
    while IFS='|' read -r demo watches expected never; do
        [ -n "$demo" ] || continue
        scene=${demo%%-*}
        rm -rf "$data"
        old_ifs=$IFS
        IFS=';'
        # shellcheck disable=SC2086 # split on ';'
        set -- $watches
        IFS=$old_ifs
        args=""
        for w in "$@"; do args="$args --watch $w"; done
        # shellcheck disable=SC2086 # one word per flag and watch
        play --scene "$scene" --input "$content/demos/$demo.json" $args
        IFS=';'
        # shellcheck disable=SC2086 # split on ';'
        set -- $expected
        IFS=$old_ifs
        expect_in_order "$demo" "$@"
        expect_clean "$demo"
        IFS=';'
        # shellcheck disable=SC2086 # split on ';'
        set -- $never
        IFS=$old_ifs
        for line in "$@"; do expect_none "$demo" "$line"; done
    done <<'EOF'
level0||store MusicVolume 0.500;scene MenuLevel 1;active Canvas/Page2 true;scene level0 0;volume 0.500
Mission1|AmmoMission::ammoCount;Briefing/TriggerBox2.gotext|watch Briefing/TriggerBox2.gotext true;active Canvas/MissionFailed true;timescale 0.000;scene Mission1 2;active Canvas/RestartMenu true;scene Mission1 2;sound door_swing DoorHinges/YardDoor;active Canvas/Objectives/DoorOpen true;watch AmmoMission::ammoCount 3;active Exit true;store Level 2;destroy DoorLine;scene Mission2 3
Mission1-rig|player/Pivot/Camera/CameraControl.thirdPersonActive;player/PlayerStatus.zoomed;player/PlayerMotor.crouched;player/PlayerMotor.jumping;player/PlayerMotor.moving;player/Lean/Collider.enabled|watch player/PlayerMotor.moving true;watch player/PlayerMotor.jumping true;watch player/PlayerMotor.jumping false;watch player/PlayerMotor.crouched true;watch player/PlayerMotor.crouched false;watch player/Lean/Collider.enabled true;watch player/Pivot/Camera/CameraControl.thirdPersonActive true;watch player/Lean/Collider.enabled false;active player/Pivot/Camera/Weapon/Rifle true;watch player/Pivot/Camera/CameraControl.thirdPersonActive false;watch player/PlayerStatus.zoomed true;watch player/Pivot/Camera/CameraControl.thirdPersonActive true;watch player/PlayerStatus.zoomed false;watch player/Pivot/Camera/CameraControl.thirdPersonActive false;watch player/PlayerStatus.zoomed true;watch player/PlayerStatus.zoomed false|store Level;active Canvas/MissionFailed true
Mission2|BriefcaseMission::briefcaseCount;GasMission::gasCount;Gasoline/FuelLine/TriggerBox2.gotext|watch BriefcaseMission::briefcaseCount 2;active Gasoline true;watch Gasoline/FuelLine/TriggerBox2.gotext true;watch GasMission::gasCount 2;destroy GateKey;active Exit true;active Canvas/Hand true;sound door_slide Gate/Panel;active Canvas/Objectives/Road true;store Level 3;destroy Exit/GateLine;scene Mission3 4
Mission3|FuseMission::fuseCount;player/PlayerStatus.keys;DrawerTop/Drawer.isOpen;Radio/Radio.play;Gate/DoorUpScript.open;Briefing/TriggerBox2.gotext;GateWarning/TriggerBox2.gotext|watch Briefing/TriggerBox2.gotext true;watch GateWarning/TriggerBox2.gotext true;active Canvas/Hand true;watch FuseMission::fuseCount 2;sound door_locked Gate;active Canvas/LockedText true;watch DrawerTop/Drawer.isOpen true;destroy DrawerTop/GateKey;watch player/PlayerStatus.keys ["gate"];sound radio Radio;destroy Toolkit;watch Radio/Radio.play true;sound door Gate;watch Gate/DoorUpScript.open true;active Canvas/Objectives/LastFuse true;active Canvas/ToolkitNote false;destroy Apron;watch FuseMission::fuseCount 3;active Canvas/Objectives/PowerOn true;active Canvas/Objectives/PowerOn false;active Canvas/Objectives/Generator false;active Canvas/LevelComplete true;destroy Canvas/Objectives/Fuses/Count;volume 0.000;store Level 3;scene Mission16 5;volume 1.000;timescale 1.000|active Canvas/MissionFailed true
Mission3-fail|Canvas/Objectives/Generator/TimeLeft/Label.text|active Canvas/MissionFailed true;active Canvas/MissionFailed/Reason true;watch Canvas/Objectives/Generator/TimeLeft/Label.text "Time Left = 0";timescale 0.000;timescale 1.000;scene level0 0|store Level;active Canvas/LevelComplete true
Mission16|CivilianSaveMission::saveCount;Canvas/Objectives/DefendWarning/Label.text|active Music false;log Muting music;active Music true;watch CivilianSaveMission::saveCount 1;active Canvas/Objectives/DefendWarning true;watch Canvas/Objectives/DefendWarning/Label.text "Get back to the Civilians = 4";active Canvas/Objectives/DefendWarning false;watch CivilianSaveMission::saveCount 2;destroy Civilian;active Radio true;active Canvas/Objectives/Radio true;active Canvas/Objectives/Hint false;sound terminal Radio/Sound;active Canvas/Objectives/Radio false;active PierGateOpen true;active Canvas/LevelComplete true;destroy Radio;active Music false;store LevelNew 17;scene Mission17 6;timescale 1.000
Mission16-fail|Canvas/Objectives/DefendWarning/Label.text|active Music false;active Music true;active Canvas/Objectives/DefendWarning true;active Canvas/MissionFailed true;watch Canvas/Objectives/DefendWarning/Label.text "Get back to the Civilians = 0";timescale 0.000;scene Mission16 5;timescale 1.000|store LevelNew;active Canvas/LevelComplete true;active Radio true
Mission17|DefuseBombMission::bombCount;Truck/TruckHud/TimeLeft/Label.text|active Canvas/Objectives/Live true;watch DefuseBombMission::bombCount 3;active Signal true;active Truck true;active Canvas/Objectives/Hint false;destroy Signal;active Truck/TruckHud/TimeLeft true;destroy Canvas/Objectives/Live;watch Truck/TruckHud/TimeLeft/Label.text "Time Left = 1";active Canvas/LevelComplete true;active Truck/TruckHud/Done true;store LevelNew 17;scene level0 0
Mission21|PageMission::pageCount;FoodMission::foodCount|watch PageMission::pageCount 2;active Winch true;active GateLamp false;active Gate false;active Food true;active FoodHud true;active Music false;watch FoodMission::foodCount 2;active Music true;active Canvas/LevelComplete true;active Music false;store LevelNew2 22;scene Mission22 8
Mission22|MissionCanvas::objCount;Evacuation/Hud/Survived/Label.text;Exit/PadRadio/TriggerBox2.gotext|active Canvas/HUD/Hand true;watch MissionCanvas::objCount 1;watch MissionCanvas::objCount 3;active Door false;active Evacuation true;watch Evacuation/Hud/Survived/Label.text "Survived = 9.0";active PadCall true;active Evacuation/Hud/Survived false;active Exit true;active PadLight false;destroy PadCall;watch Exit/PadRadio/TriggerBox2.gotext true;scene MenuLevel 1
Mission4|player/PlayerMotor.crouched;prisoner/AI.followPlayer;prisoner/AI.orderedMove;guard1/AI.targetVisible;guard2/AI.targetVisible|active Music false;log Muting music;watch player/PlayerMotor.crouched true;sound hangar_open HangarDoor;active Music true;active Canvas/Objectives/Hint false;destroy CellBlock;sound npc_follow prisoner;watch prisoner/AI.followPlayer true;active Canvas/Objectives/Prisoner true;sound npc_move prisoner;watch prisoner/AI.orderedMove true;store Level 5;scene Mission5 10|shot guard;watch guard1/AI.targetVisible true;watch guard2/AI.targetVisible true
Mission5|EnemyKillMission::killCount;Briefing/TriggerBox2.gotext|watch Briefing/TriggerBox2.gotext true;shot player/Pivot/Camera/Weapon/Pistol;hit hostile3 25.000;death hostile3;shot ally1;hit hostile4 20.000;death hostile4;death hostile1;death hostile2;watch EnemyKillMission::killCount 14;active Exit true;active Canvas/Objectives/Hint false;active Canvas/Objectives/Squad true;destroy SquadLine;active Canvas/Objectives/Secured true;active Beacon false;destroy Exit/HutCall;store Level 6;scene Mission6 11|hit player
Mission6|BossKillMission::killCount|active Music false;log Muting music;shot player/Pivot/Camera/Weapon/Pistol;hit boss 25.000;shot Soldier;shot boss;death boss;active Exit true;watch BossKillMission::killCount 1;active Canvas/Objectives/BruteDown true;destroy Exit/BruteDown;active Music true;active GateBeacon false;destroy Exit/Victory;store Level 6;scene MenuLevel 1
AnimationViewer|Viewer/TestAnimations.weaponIndex;Viewer/HandL/Bow/Model.enabled|log changing weapon state for 1H_Idle;watch Viewer/TestAnimations.weaponIndex 0;watch Viewer/HandL/Bow/Model.enabled false;log changing weapon state for Bow_Draw;watch Viewer/TestAnimations.weaponIndex 2;watch Viewer/HandL/Bow/Model.enabled true;log changing weapon state for Dual_Slash;watch Viewer/TestAnimations.weaponIndex 3;log changing weapon state for Unarmed_Wave;watch Viewer/TestAnimations.weaponIndex 8;log changing weapon state for SS_Block;watch Viewer/TestAnimations.weaponIndex 7;log changing weapon state for 1H_Attack;watch Viewer/TestAnimations.weaponIndex 0;scene MenuLevel 1|weaponIndex 9
ColorsAndRoutines|ColorBox/Model.color;Bulb/Lamp.color|watch ColorBox/Model.color 0.700,0.700,0.700,1.000;watch Bulb/Lamp.color 1.000,0.900,0.600,1.000;watch ColorBox/Model.color 1.000,0.700,0.700,1.000;watch ColorBox/Model.color 1.000,0.200,0.700,1.000;watch ColorBox/Model.color 1.000,0.200,0.100,1.000;watch ColorBox/Model.color;log 1;log 2;log 3;log 1;scene MenuLevel 1|watch Bulb/Lamp.color 0.
MenuLevel-showcase||active Canvas/Page2 true;scene AnimationViewer 12;scene MenuLevel 1;active Canvas/Page2 true;scene ColorsAndRoutines 13
EOF
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
exit $failed
