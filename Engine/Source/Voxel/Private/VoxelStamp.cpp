/*
 * Decides how a stamp changes a terrain height and in which order stamps do so. Apply asks the
 * stamp's Evaluate for a weight and a target height and blends them into the height it was given,
 * so each stamp works on the result of those before it. The sort key fixes that order, with a hash
 * of the stamp's contents as the last resort. The terrain calls a stamp only for points inside its
 * world bounds.
 */
#include "VoxelStamp.h"

#include "Hash/CityHash.h"
#include "VoxelAssets.h"

#include <cmath>
#include <cstring>

namespace
{
// Mixes values into a 64-bit hash in a fixed order (the same on every machine).
struct FStampHasher
{
    uint64 State = 0x84222325CBF29CE4ull;

    void Add(uint64 Value)
    {
        // The running state is shifted into each step, so the same values added in another order
        // generally give another hash.
        State ^= Value + 0x9E3779B97F4A7C15ull + (State << 6) + (State >> 2);
    }
    void Add(float Value)
    {
        uint32 Bits = 0;
        // Hashes the bit pattern, so 0.0 and -0.0 count as different.
        std::memcpy(&Bits, &Value, sizeof(Bits));
        Add(static_cast<uint64>(Bits));
    }
    void Add(const UObject* Object)
    {
        if (!Object)
        {
            Add(uint64(0));
            return;
        }
        // The path and not the pointer: addresses differ from run to run, and the hash takes part
        // in the stamp order.
        const FString Path = Object->GetPathName();
        Add(CityHash64(*Path, static_cast<uint32>(Path.NumBytes())));
    }
    void Add(const FName& Name)
    {
        // Lower-cased because names compare without case, while their text may carry any.
        const FString Text = Name.ToString().ToLower();
        Add(CityHash64(*Text, static_cast<uint32>(Text.NumBytes())));
    }
};

FVector AbsVector(const FVector& V)
{
    return FVector(std::fabs(V.X), std::fabs(V.Y), std::fabs(V.Z));
}

// 0 at T <= 0, 1 at T >= 1, smooth in between (a polynomial: the same result everywhere).
double SmoothStep01(double T)
{
    if (T <= 0.0) return 0.0;
    if (T >= 1.0) return 1.0;
    // T = 0.25 gives 0.0625 * 2.5 = 0.15625. The slope is 0 at both ends, so a falloff has no
    // crease.
    return T * T * (3.0 - 2.0 * T);
}
}

// Three-way comparison: null first, then the path name. Addresses decide only between two
// different layers with one path, so that they never compare as equal.
int32 FVoxelStampSortKey::CompareLayers(const UVoxelLayer* A, const UVoxelLayer* B)
{
    if (A == B) return 0;
    if (!A) return -1;
    if (!B) return 1;
    const int32 ByName = A->GetPathName().Compare(B->GetPathName(), ESearchCase::CaseSensitive);
    if (ByName != 0) return ByName < 0 ? -1 : 1;
    return A < B ? -1 : 1;
}

bool FVoxelStampSortKey::operator<(const FVoxelStampSortKey& Other) const
{
    // The first field that differs decides. A lower priority sorts first and is applied first, so
    // a stamp of higher priority has the later say where they overlap.
    if (const int32 ByLayer = CompareLayers(Layer, Other.Layer)) return ByLayer < 0;
    if (Priority != Other.Priority) return Priority < Other.Priority;
    if (BlendMode != Other.BlendMode) return BlendMode < Other.BlendMode;
    if (Location.Z != Other.Location.Z) return Location.Z < Other.Location.Z;
    if (Location.X != Other.Location.X) return Location.X < Other.Location.X;
    if (Location.Y != Other.Location.Y) return Location.Y < Other.Location.Y;
    return PropertyHash < Other.PropertyHash;
}

bool FVoxelStampSortKey::operator==(const FVoxelStampSortKey& Other) const
{
    return CompareLayers(Layer, Other.Layer) == 0 && Priority == Other.Priority && BlendMode == Other.BlendMode &&
           Location == Other.Location && PropertyHash == Other.PropertyHash;
}

uint64 FVoxelStamp::HashCommon() const
{
    FStampHasher Hasher;
    Hasher.Add(FName(GetTypeName()));
    for (const FVoxelStampMetadata& Entry : Metadata)
    {
        Hasher.Add(Entry.Metadata.Get());
        Hasher.Add(Entry.Value);
    }
    return Hasher.State;
}

uint64 FVoxelStamp::GetPropertyHash() const
{
    return HashCommon();
}

FBox FVoxelStamp::GetWorldBounds() const
{
    const FBox Local = GetLocalBounds();
    // The absolute scale keeps Min below Max when a stamp is mirrored by a negative scale.
    const FVector Scale = AbsVector(Transform.GetScale3D());
    return FBox(Local.Min * Scale, Local.Max * Scale).ShiftBy(Transform.GetLocation());
}

FVoxelStampSortKey FVoxelStamp::GetSortKey() const
{
    FVoxelStampSortKey Key;
    Key.Layer = Layer.Get();
    Key.Priority = Priority;
    Key.BlendMode = BlendMode;
    Key.Location = Transform.GetLocation();
    Key.PropertyHash = GetPropertyHash();
    return Key;
}

double FVoxelStamp::Apply(double X, double Y, double Height) const
{
    double Alpha = 0.0;
    double Target = 0.0;
    if (!Evaluate(X, Y, Alpha, Target) || Alpha <= 0.0) return Height;
    switch (BlendMode)
    {
    case EVoxelBlendMode::Additive:
        return Height + Target * Alpha;
    case EVoxelBlendMode::Subtractive:
        return Height - Target * Alpha;
    case EVoxelBlendMode::Override:
        // Alpha moves the height towards the target: 100 with target 300 and alpha 0.25 becomes
        // 150.
        return Height + (Target - Height) * Alpha;
    case EVoxelBlendMode::Max:
    {
        // Blended first and compared afterwards, so the stamp can only raise the ground: 100 with
        // target 60 and alpha 0.5 blends to 80, and 100 stays. Min mirrors this.
        const double Blended = Height + (Target - Height) * Alpha;
        return Blended > Height ? Blended : Height;
    }
    case EVoxelBlendMode::Min:
    {
        const double Blended = Height + (Target - Height) * Alpha;
        return Blended < Height ? Blended : Height;
    }
    }
    return Height;
}

uint64 FVoxelHeightGraphStamp::GetPropertyHash() const
{
    FStampHasher Hasher;
    // Continues from the common hash, so the type name and metadata count as well.
    Hasher.State = HashCommon();
    Hasher.Add(Graph.Get());
    Hasher.Add(Height);
    Hasher.Add(Radius);
    Hasher.Add(Falloff);
    // Overrides in name order, so the hash does not depend on insertion order.
    TArray<FName> Names;
    for (const auto& Pair : ParameterOverrides) Names.Add(Pair.Key);
    Names.Sort([](const FName& A, const FName& B) { return A.ToString().ToLower() < B.ToString().ToLower(); });
    for (const FName& Name : Names)
    {
        const FVoxelPinValue& Value = ParameterOverrides[Name];
        Hasher.Add(Name);
        Hasher.Add(static_cast<uint64>(Value.Type));
        Hasher.Add(Value.Float);
        Hasher.Add(Value.Object.Get());
    }
    return Hasher.State;
}

FBox FVoxelHeightGraphStamp::GetLocalBounds() const
{
    const double Reach = static_cast<double>(Radius) + static_cast<double>(Falloff < 0.0f ? 0.0f : Falloff);
    // The box always takes in local height 0: a height of -50 spans -50 to 0.
    const double Low = Height < 0.0f ? Height : 0.0;
    const double High = Height > 0.0f ? Height : 0.0;
    return FBox(FVector(-Reach, -Reach, Low), FVector(Reach, Reach, High));
}

bool FVoxelHeightGraphStamp::Evaluate(double X, double Y, double& OutAlpha, double& OutTargetHeight) const
{
    const FVector& Origin = Transform.GetLocation();
    const FVector Scale = AbsVector(Transform.GetScale3D());
    const double HorizontalScale = Scale.X > 0.0 ? Scale.X : 1.0;
    const double DX = (X - Origin.X) / HorizontalScale;
    const double DY = (Y - Origin.Y) / HorizontalScale;
    const double Distance = std::sqrt(DX * DX + DY * DY);
    const double Inner = Radius;
    const double Width = Falloff > 0.0f ? Falloff : 0.0;
    // With a falloff the outer edge is left out, as the weight has reached 0 there; without one,
    // the rim at Radius itself still counts.
    if (Width > 0.0 ? Distance >= Inner + Width : Distance > Inner) return false;
    // Inside Radius the ratio is negative and the weight is 1. With Radius 100 and Falloff 50,
    // distance 125 gives T = 0.5 and a weight of 0.5.
    OutAlpha = Width > 0.0 ? 1.0 - SmoothStep01((Distance - Inner) / Width) : 1.0;
    const double ScaledHeight = static_cast<double>(Height) * Scale.Z;
    // Additive and Subtractive need an offset, so the stamp's own Z stays out; the other modes
    // need an absolute height.
    const bool bRelative = BlendMode == EVoxelBlendMode::Additive || BlendMode == EVoxelBlendMode::Subtractive;
    OutTargetHeight = bRelative ? ScaledHeight : Origin.Z + ScaledHeight;
    return true;
}

IMPLEMENT_ENUM(EVoxelBlendMode)
    .Value("Additive", EVoxelBlendMode::Additive)
    .Value("Subtractive", EVoxelBlendMode::Subtractive)
    .Value("Override", EVoxelBlendMode::Override)
    .Value("Max", EVoxelBlendMode::Max)
    .Value("Min", EVoxelBlendMode::Min);
