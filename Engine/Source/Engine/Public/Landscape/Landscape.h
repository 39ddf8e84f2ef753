#pragma once

#include "Components/PrimitiveComponent.h"
#include "GameFramework/Actor.h"
#include "Math/Box.h"
#include "Math/Color.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class ALandscapeProxy;

// A landscape's collision: its run-time height data as the landscape last wrote it. Nothing
// collides with it yet; the heights are kept for whoever reads them.
class ULandscapeHeightfieldCollisionComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(ULandscapeHeightfieldCollisionComponent, UPrimitiveComponent)

public:
    ULandscapeHeightfieldCollisionComponent() = default;

    // Replaces the run-time height data: the heights as grey colours and the plain 16-bit heights.
    void WriteRuntimeData(const TArray<FColor>& InHeightmapColors, const TArray<uint16>& InHeights);
    const TArray<FColor>& GetRuntimeHeightmapColors() const { return HeightmapColors; }
    const TArray<uint16>& GetRuntimeHeights() const { return Heights; }

    FBox CachedLocalBox;

private:
    TArray<FColor> HeightmapColors;
    TArray<uint16> Heights;
};

// One square section of a landscape: its place in the landscape's grid of quads (section base), its
// size in quads and its collision. Heights are 16-bit with 32768 as zero and 1/128 a unit.
class ULandscapeComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(ULandscapeComponent, UPrimitiveComponent)

public:
    ULandscapeComponent() = default;

    int32 SectionBaseX = 0;
    int32 SectionBaseY = 0;
    int32 ComponentSizeQuads = 63;
    FBox CachedLocalBox;
    TObjectPtr<ULandscapeHeightfieldCollisionComponent> CollisionComponent;
};

// What the proxies of one landscape share: the layout of their components and the proxies themselves.
class ULandscapeInfo : public UObject
{
    DECLARE_CLASS(ULandscapeInfo, UObject)

public:
    ULandscapeInfo() = default;

    int32 ComponentSizeQuads = 63;
    int32 SubsectionSizeQuads = 63;
    int32 ComponentNumSubsections = 1;
    // The live proxies of the landscape, in the order they joined it.
    TArray<ALandscapeProxy*> GetProxies() const;

private:
    friend class ALandscapeProxy;
    TArray<TWeakObjectPtr<ALandscapeProxy>> Proxies;
};

// An actor placed in a level that holds some of a landscape's components.
class ALandscapeProxy : public AActor
{
    DECLARE_CLASS(ALandscapeProxy, AActor)

public:
    ALandscapeProxy() = default;

    // Joins the landscape the info describes (leaving any other).
    void SetLandscapeInfo(ULandscapeInfo* InInfo);
    ULandscapeInfo* GetLandscapeInfo() const { return LandscapeInfo; }
    // A new component at the section base, in this proxy's list, with its collision component.
    ULandscapeComponent* AddLandscapeComponent(int32 SectionBaseX, int32 SectionBaseY);

    TArray<TObjectPtr<ULandscapeComponent>> LandscapeComponents;

private:
    TObjectPtr<ULandscapeInfo> LandscapeInfo;
};

class ALandscape : public ALandscapeProxy
{
    DECLARE_CLASS(ALandscape, ALandscapeProxy)

public:
    ALandscape() = default;
};
