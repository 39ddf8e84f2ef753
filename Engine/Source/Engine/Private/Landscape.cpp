/*
 * Registers the landscape classes, links proxies with their shared info object, creates components
 * for a proxy and computes 2D gradient noise. SetLandscapeInfo keeps both ends of the link in
 * step: the proxy's pointer and the info's list of weak pointers. AddLandscapeComponent reads the
 * component size from that info, so the info has to be set beforehand for its size to apply. The
 * noise stands apart from the classes and is built from the hash, fade and gradient helpers.
 */
#include "Landscape/Landscape.h"

#include "Math/PerlinNoise.h"
#include "Math/UnrealMathUtility.h"
#include "UObject/ReflectionBuilder.h"

#include <array>
#include <cmath>

IMPLEMENT_CLASS(ULandscapeHeightfieldCollisionComponent);
IMPLEMENT_CLASS(ULandscapeComponent)
    .Property("SectionBaseX", &ThisClass::SectionBaseX, CPF_Edit)
    .Property("SectionBaseY", &ThisClass::SectionBaseY, CPF_Edit)
    .Property("ComponentSizeQuads", &ThisClass::ComponentSizeQuads, CPF_Edit)
    .Property("CollisionComponent", &ThisClass::CollisionComponent);
IMPLEMENT_CLASS(ULandscapeInfo)
    .Property("ComponentSizeQuads", &ThisClass::ComponentSizeQuads, CPF_Edit)
    .Property("SubsectionSizeQuads", &ThisClass::SubsectionSizeQuads, CPF_Edit)
    .Property("ComponentNumSubsections", &ThisClass::ComponentNumSubsections, CPF_Edit);
IMPLEMENT_CLASS(ALandscapeProxy)
    .Property("LandscapeComponents", &ThisClass::LandscapeComponents)
    .Property("LandscapeInfo", &ThisClass::LandscapeInfo);
IMPLEMENT_CLASS(ALandscape);

void ULandscapeHeightfieldCollisionComponent::WriteRuntimeData(const TArray<FColor>& InHeightmapColors, const TArray<uint16>& InHeights)
{
    HeightmapColors = InHeightmapColors;
    Heights = InHeights;
}

// Proxies that no longer resolve are left out of the result, but their entries stay in the list.
TArray<ALandscapeProxy*> ULandscapeInfo::GetProxies() const
{
    TArray<ALandscapeProxy*> Live;
    for (const TWeakObjectPtr<ALandscapeProxy>& Proxy : Proxies)
    {
        if (ALandscapeProxy* Resolved = Proxy.Get()) Live.Add(Resolved);
    }
    return Live;
}

void ALandscapeProxy::SetLandscapeInfo(ULandscapeInfo* InInfo)
{
    // Setting the same info again must not add a second entry for this proxy.
    if (LandscapeInfo == InInfo) return;
    if (LandscapeInfo)
    {
        // Get(true) also resolves an object already marked for destruction, so a proxy on its way
        // out can still find and remove its own entry.
        LandscapeInfo->Proxies.RemoveAll([this](const TWeakObjectPtr<ALandscapeProxy>& Entry) { return Entry.Get(true) == this; });
    }
    LandscapeInfo = InInfo;
    if (InInfo) InInfo->Proxies.Add(this);
}

ULandscapeComponent* ALandscapeProxy::AddLandscapeComponent(int32 SectionBaseX, int32 SectionBaseY)
{
    ULandscapeComponent* Component = NewObject<ULandscapeComponent>(this);
    Component->SectionBaseX = SectionBaseX;
    Component->SectionBaseY = SectionBaseY;
    // Without an info the component keeps its default size.
    if (LandscapeInfo) Component->ComponentSizeQuads = LandscapeInfo->ComponentSizeQuads;
    Component->CollisionComponent = NewObject<ULandscapeHeightfieldCollisionComponent>(this);
    LandscapeComponents.Add(Component);
    return Component;
}

namespace
{
// Ken Perlin's reference permutation; lookups wrap at 256.
constexpr std::array<uint8, 256> PerlinPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142, 8,   99,  37,  240,
    21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,
    237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111,
    229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,
    209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217,
    226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,
    223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,
    108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241,
    81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,
    150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int32 PerlinHash(int32 Index)
{
    // The mask also wraps negative indices: -1 becomes 255 and 256 becomes 0.
    return PerlinPermutation[static_cast<size_t>(Index & 255)];
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1, with zero first and second derivatives at both ends, so
// neighbouring noise cells join smoothly.
float PerlinFade(float T)
{
    return T * T * T * (T * (T * 6.0f - 15.0f) + 10.0f);
}

// Gives the dot product of the offset (X, Y) with a gradient chosen by the low three bits of the
// hash. Hash 10 has low bits 2 and gives X - Y.
float PerlinGradient(int32 Hash, float X, float Y)
{
    // Eight directions: the axes and the diagonals.
    switch (Hash & 7)
    {
    case 0: return X + Y;
    case 1: return -X + Y;
    case 2: return X - Y;
    case 3: return -X - Y;
    case 4: return X;
    case 5: return -X;
    case 6: return Y;
    default: return -Y;
    }
}
}

// Blends the gradients of the four surrounding lattice corners. The result is 0 at whole
// coordinates and the pattern repeats every 256 units along each axis.
float FPerlinNoise::Noise2D(const FVector2D& Location)
{
    const float FloorX = std::floor(static_cast<float>(Location.X));
    const float FloorY = std::floor(static_cast<float>(Location.Y));
    // Only the lattice index wraps; the fractions below use the unwrapped floor. For a Y of -0.5
    // the floor is -1, so Yi is 255 and Yf is 0.5.
    const int32 Xi = static_cast<int32>(FloorX) & 255;
    const int32 Yi = static_cast<int32>(FloorY) & 255;
    const float Xf = static_cast<float>(Location.X) - FloorX;
    const float Yf = static_cast<float>(Location.Y) - FloorY;
    const float U = PerlinFade(Xf);
    const float V = PerlinFade(Yf);
    // A and B belong to the left and right columns; adding 1 to either moves to the upper row.
    // PerlinHash wraps the sums, which can pass 255.
    const int32 A = PerlinHash(Xi) + Yi;
    const int32 B = PerlinHash(Xi + 1) + Yi;
    // Each corner's gradient takes the offset from that corner, hence the 1 subtracted for the
    // right column and the upper row.
    const float Bottom = FMath::Lerp(PerlinGradient(PerlinHash(A), Xf, Yf), PerlinGradient(PerlinHash(B), Xf - 1.0f, Yf), U);
    const float Top = FMath::Lerp(PerlinGradient(PerlinHash(A + 1), Xf, Yf - 1.0f), PerlinGradient(PerlinHash(B + 1), Xf - 1.0f, Yf - 1.0f), U);
    // The diagonal gradients reach sqrt(2) at most; scale into about [-1, 1].
    return FMath::Lerp(Bottom, Top, V) * 0.7071f;
}
