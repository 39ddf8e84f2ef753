#!/bin/sh
# Checks of the player's settings changed from the command line, each run in a scratch folder of its
# own that is removed afterwards. Usage: settings.sh <tarnwick> <case>
#   quality   a script run by -exec makes the local player's settings registry, chooses the Low
#             graphics quality preset and applies it as the settings screen does: the run exits 0,
#             the settings file under -saved holds the levels, and the next run with the same
#             -saved starts with them (its own script reads the preset back)
set -u
PROGRAM="$1"
CASE="$2"
SAVED=$(mktemp -d)
trap 'rm -rf "$SAVED"' EXIT

. "$(dirname "$0")/common.sh"

# Writes a script that finds the local player's settings registry (made and initialised for the
# player, as the settings screen makes its own) and then runs the body given, with Registry and Preset
# (the graphics quality preset) in scope. A script run by Script.Run has no world of its own: the
# foliage replacement's world subsystem, reachable without one, is its handle on the playing world.
write_settings_script() {
    cat >"$1" <<EOF
void main()
{
    APlayerController@ Controller = TarnwickPlayerFunctionLibrary::GetLocalPlayerController(RZ_FoliageReplacementWorldSubsystem::Get());
    UTarnwickLocalPlayer@ Player = cast<UTarnwickLocalPlayer>(TarnwickPlayerFunctionLibrary::GetLocalPlayer(Controller));
    if (Player is null)
    {
        Error("Settings check: no local player");
        return;
    }
    URZ_GameSettingRegistry@ Registry = cast<URZ_GameSettingRegistry>(NewObject(null, RZ_GameSettingRegistry::StaticClass()));
    Registry.Initialize(Player);
    UGameSettingValueDiscrete@ Preset = cast<UGameSettingValueDiscrete>(Registry.FindSettingByDevName(FName("GraphicsQualityPresets")));
    if (Preset is null)
    {
        Error("Settings check: the registry has no quality preset");
        return;
    }
$2
}
EOF
}

case "$CASE" in
quality)
    write_settings_script "$SAVED/set.as" '
    Log("Settings check: the preset was " + Preset.GetDiscreteOptionIndex());
    Preset.SetDiscreteOptionByIndex(0);
    Registry.SaveChanges();
    Log("Settings check: the preset is " + Preset.GetDiscreteOptionIndex());'
    write_settings_script "$SAVED/read.as" '
    Log("Settings check: the run starts with preset " + Preset.GetDiscreteOptionIndex() + ", overall level " + Player.GetLocalSettings().GetOverallScalabilityLevel());'

    expect_status 0 "$SAVED/first" -seed 4242 -world SettingsFirst -saved "$SAVED/a" -exec "Script.Run $SAVED/set.as"
    grep -q 'Settings check: the preset was 3$' "$SAVED/first" || { cat "$SAVED/first"; fail "a new machine did not start at Epic"; }
    grep -q 'Settings check: the preset is 0$' "$SAVED/first" || { cat "$SAVED/first"; fail "the preset did not change to Low"; }
    FILE="$SAVED/a/Config/GameUserSettings.ini"
    [ -f "$FILE" ] || fail "no settings file under the run's saved-data folder"
    # Low is every group at 0 but global illumination, which the game keeps at Medium.
    for KEY in sg.ViewDistanceQuality sg.ShadowQuality sg.TextureQuality sg.EffectsQuality sg.PostProcessQuality; do
        grep -q "^$KEY=0$" "$FILE" || { cat "$FILE"; fail "the settings file does not hold $KEY=0"; }
    done
    grep -q '^sg.GlobalIlluminationQuality=1$' "$FILE" || { cat "$FILE"; fail "the settings file does not hold global illumination at Medium"; }

    expect_status 0 "$SAVED/second" -seed 4242 -world SettingsSecond -saved "$SAVED/a" -exec "Script.Run $SAVED/read.as"
    grep -q 'Settings check: the run starts with preset 0, overall level 0$' "$SAVED/second" ||
        { cat "$SAVED/second"; fail "the next run did not start with the Low preset"; }
    ! grep -q 'Error' "$SAVED/first" "$SAVED/second" || fail "the runs logged errors"
    echo "PASSED"
    ;;
*)
    fail "unknown case '$CASE'"
    ;;
esac
