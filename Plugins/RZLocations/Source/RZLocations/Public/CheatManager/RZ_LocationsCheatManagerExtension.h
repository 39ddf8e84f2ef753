#pragma once

#include "RZ_CheatManagerExtension.h"

class URZ_Location;

// Console cheats for developers to load, unload and visit the placed locations of the player's
// world. They call the locations' Activate and Deactivate directly and leave the streaming pass's
// list of active locations alone, so a location loaded here stays loaded until it is unloaded here
// (or streaming takes it over and later lets it go).
class URZ_LocationsCheatManagerExtension : public URZ_CheatManagerExtension
{
    DECLARE_CLASS(URZ_LocationsCheatManagerExtension, URZ_CheatManagerExtension)

public:
    URZ_LocationsCheatManagerExtension() = default;

    // Activates / deactivates every registered location.
    void LoadAllLocations();
    void UnloadAllLocations();
    // Activates / deactivates the location nearest to the player's pawn.
    void LoadClosestLocation();
    void UnloadClosestLocation();
    // Teleports the pawn 1000 units above the nearest location, unrotated; a refused spot is not retried.
    void TeleportToClosestLocation();
    // Teleports the pawn 10000 units above the first location whose type is called LocationName
    // (ignoring case), turned as the location is; a blocked spot is retried on an outward spiral.
    void TeleportToLocation(const FString& LocationName);

    // The registered location nearest to the player's pawn (the first of equally near ones); null,
    // with a warning, when there is no pawn, and null when there are no locations.
    URZ_Location* FindClosestLocation() const;

    // The teleport spiral of TeleportToLocation: attempt i goes 40*i units out at a yaw of 73*i degrees.
    static constexpr int32 TeleportAttempts = 20;
    static constexpr double TeleportAttemptYawStep = 73.0;
    static constexpr double TeleportAttemptDistanceStep = 40.0;
    static constexpr double ClosestTeleportHeight = 1000.0;
    static constexpr double NamedTeleportHeight = 10000.0;
};
