/*
 * Checks boxes and colours with values small enough to work out by hand. A box grows point by
 * point from an invalid empty state and is then measured, overlapped, expanded and printed, in 3D
 * and in 2D. Touching counts for Intersect, while IsInside is strict and IsInsideOrOn is not. The
 * colour tests cross between 8-bit FColor and float FLinearColor, with and without the sRGB curve,
 * and go on through HSV and text.
 */
#include "CoreMinimal.h"
#include "Math/UnrealMath.h"

#include <gtest/gtest.h>

TEST(FBox, GrowsFromPointsAndTestsOverlap)
{
    FBox Box;
    EXPECT_FALSE(Box.IsValid);
    // The first point sets both corners. Merging it with corners at zero instead would pull the
    // origin into the box.
    Box += FVector(1, 2, 3);
    EXPECT_TRUE(Box.IsValid);
    EXPECT_EQ(Box.Min, FVector(1, 2, 3));
    EXPECT_EQ(Box.Max, FVector(1, 2, 3));
    Box += FVector(-1, 5, 0);
    EXPECT_EQ(Box.Min, FVector(-1, 2, 0));
    EXPECT_EQ(Box.Max, FVector(1, 5, 3));
    EXPECT_EQ(Box.GetCenter(), FVector(0, 3.5, 1.5));
    EXPECT_EQ(Box.GetExtent(), FVector(1, 1.5, 1.5));
    EXPECT_EQ(Box.GetSize(), FVector(2, 3, 3));
    EXPECT_DOUBLE_EQ(Box.GetVolume(), 18.0);

    const TArray<FVector> Points = {FVector(0, 0, 0), FVector(4, -2, 1), FVector(2, 2, 2)};
    const FBox FromPoints(Points);
    EXPECT_EQ(FromPoints, FBox(FVector(0, -2, 0), FVector(4, 2, 2)));
    EXPECT_FALSE(FBox(TArray<FVector>()).IsValid);

    const FBox Unit(FVector(0, 0, 0), FVector(1, 1, 1));
    EXPECT_TRUE(Unit.Intersect(FBox(FVector(1, 1, 1), FVector(2, 2, 2)))); // touching counts
    EXPECT_FALSE(Unit.Intersect(FBox(FVector(1.01, 0, 0), FVector(2, 1, 1))));
    // Each axis takes the larger Min and the smaller Max; on Z that is 0 and 0.5. With no common
    // part the result is an invalid box, so a caller has to test IsValid before using the corners.
    EXPECT_EQ(Unit.Overlap(FBox(FVector(0.5, 0.5, -1), FVector(2, 2, 0.5))), FBox(FVector(0.5, 0.5, 0), FVector(1, 1, 0.5)));
    EXPECT_FALSE(Unit.Overlap(FBox(FVector(5, 5, 5), FVector(6, 6, 6))).IsValid);
    EXPECT_TRUE(Unit.IsInside(FVector(0.5, 0.5, 0.5)));
    EXPECT_FALSE(Unit.IsInside(FVector(1, 0.5, 0.5))); // on a face is not inside
    EXPECT_TRUE(Unit.IsInsideOrOn(FVector(1, 0.5, 0.5)));
    EXPECT_TRUE(Unit.ExpandBy(1).IsInside(FBox(FVector(0, 0, 0), FVector(1, 1, 1))));
    EXPECT_EQ(Unit.ExpandBy(1), FBox(FVector(-1, -1, -1), FVector(2, 2, 2)));
    EXPECT_EQ(FBox::BuildAABB(FVector(1, 1, 1), FVector(2, 3, 4)), FBox(FVector(-1, -2, -3), FVector(3, 4, 5)));
    EXPECT_EQ(Unit.ShiftBy(FVector(1, 0, 0)).Min, FVector(1, 0, 0));
    EXPECT_EQ(Unit.MoveTo(FVector(10, 10, 10)).GetCenter(), FVector(10, 10, 10));
    // Each coordinate is clamped to the box: 5 to 1, 0.5 unchanged, -3 to 0. The squared distance
    // below is measured to such a point: (3 - 1)^2 = 4.
    EXPECT_EQ(Unit.GetClosestPointTo(FVector(5, 0.5, -3)), FVector(1, 0.5, 0));
    EXPECT_DOUBLE_EQ(Unit.ComputeSquaredDistanceToPoint(FVector(3, 0.5, 0.5)), 4.0);

    FBox Merged;
    Merged += FBox();
    EXPECT_FALSE(Merged.IsValid);
    Merged += Unit;
    Merged += FBox(FVector(-1, 0, 0), FVector(0, 3, 0));
    EXPECT_EQ(Merged, FBox(FVector(-1, 0, 0), FVector(1, 3, 1)));

    // Yaw 90 sends (x, y) to (-y, x), so X runs from -1 to 0 and, moved by 10, from 9 to 10. The
    // way back gives Unit again because a quarter turn keeps the faces square to the axes; at 45
    // degrees the enclosing box would grow.
    const FBox Turned = Unit.TransformBy(FTransform(FRotator(0, 90, 0), FVector(10, 0, 0)));
    EXPECT_TRUE(Turned.Equals(FBox(FVector(9, 0, 0), FVector(10, 1, 1)), 1e-9)) << *Turned.ToString();
    EXPECT_TRUE(Turned.InverseTransformBy(FTransform(FRotator(0, 90, 0), FVector(10, 0, 0))).Equals(Unit, 1e-9));
    EXPECT_STREQ(*Unit.ToString(), "IsValid=true, Min=(X=0.000 Y=0.000 Z=0.000), Max=(X=1.000 Y=1.000 Z=1.000)");
}

TEST(FBox2D, Basics)
{
    FBox2D Box;
    EXPECT_FALSE(Box.bIsValid);
    Box += FVector2D(1, 1);
    Box += FVector2D(3, -1);
    EXPECT_TRUE(Box.bIsValid);
    EXPECT_EQ(Box, FBox2D(FVector2D(1, -1), FVector2D(3, 1)));
    EXPECT_EQ(Box.GetCenter(), FVector2D(2, 0));
    EXPECT_DOUBLE_EQ(Box.GetArea(), 4.0);
    EXPECT_TRUE(Box.Intersect(FBox2D(FVector2D(3, 1), FVector2D(4, 4)))); // touching corners count
    EXPECT_FALSE(Box.Intersect(FBox2D(FVector2D(3.5, 0), FVector2D(4, 4))));
    EXPECT_EQ(Box.Overlap(FBox2D(FVector2D(2, 0), FVector2D(9, 9))), FBox2D(FVector2D(2, 0), FVector2D(3, 1)));
    EXPECT_TRUE(Box.IsInside(FVector2D(2, 0)));
    EXPECT_FALSE(Box.IsInside(FVector2D(3, 0)));
    EXPECT_TRUE(Box.IsInsideOrOn(FVector2D(3, 0)));
    EXPECT_EQ(Box.ExpandBy(1), FBox2D(FVector2D(0, -2), FVector2D(4, 2)));
    EXPECT_STREQ(*FBox2D().ToString(), "bIsValid=false, Min=(X=0.000 Y=0.000), Max=(X=0.000 Y=0.000)");
}

TEST(FColor, NamedColoursBytesAndHex)
{
    EXPECT_EQ(FColor::White, FColor(255, 255, 255, 255));
    EXPECT_EQ(FColor::Transparent.A, 0);
    EXPECT_EQ(FColor::Orange, FColor(243, 156, 18));
    EXPECT_EQ(FColor::Purple, FColor(169, 7, 228));
    EXPECT_EQ(FColor::Cyan, FColor(0, 255, 255));
    const FColor C(0x12, 0x34, 0x56, 0x78);
    // DWColor packs alpha highest, as 0xAARRGGBB, while ToHex writes RRGGBBAA, so the same colour
    // reads 78123456 in one and 12345678 in the other.
    EXPECT_EQ(C.DWColor(), 0x78123456u);
    EXPECT_EQ(FColor(0x78123456u), C);
    const uint8* Bytes = reinterpret_cast<const uint8*>(&C);
    EXPECT_EQ(Bytes[0], 0x56); // B, G, R, A in memory
    EXPECT_EQ(Bytes[3], 0x78);
    EXPECT_STREQ(*C.ToHex(), "12345678");
    EXPECT_EQ(FColor::FromHex("12345678"), C);
    // Without alpha digits alpha is 255, and three digits are each doubled (f0a to FF00AA). Text
    // that cannot be read gives zero in all four channels, which looks the same as transparent
    // black.
    EXPECT_EQ(FColor::FromHex("#123456"), FColor(0x12, 0x34, 0x56, 255));
    EXPECT_EQ(FColor::FromHex("f0a"), FColor(0xFF, 0x00, 0xAA, 255));
    EXPECT_EQ(FColor::FromHex("zz"), FColor(0, 0, 0, 0));
    EXPECT_EQ(FColor::FromHex("12345G78"), FColor(0, 0, 0, 0));
    EXPECT_STREQ(*C.ToString(), "(R=18,G=52,B=86,A=120)");
    FColor Read;
    EXPECT_TRUE(Read.InitFromString(C.ToString()));
    EXPECT_EQ(Read, C);
    EXPECT_TRUE(Read.InitFromString("(R=1,G=2,B=3)"));
    EXPECT_EQ(Read, FColor(1, 2, 3, 255));
    FColor Sum(200, 10, 0, 255);
    // Addition saturates: 200 + 100 stops at 255 instead of wrapping to 44.
    Sum += FColor(100, 10, 0, 1);
    EXPECT_EQ(Sum, FColor(255, 20, 0, 255));
}

TEST(FLinearColor, ConversionsAndHsv)
{
    // The three colour channels are decoded from sRGB (128 becomes 0.216, not 0.502), but alpha is
    // plain 51 / 255 = 0.2. ToFColor(true) encodes again, and each grey byte must survive the
    // trip.
    const FLinearColor Lin(FColor(255, 128, 0, 51));
    EXPECT_FLOAT_EQ(Lin.R, 1.f);
    EXPECT_NEAR(Lin.G, 0.2158605f, 1e-6f);
    EXPECT_FLOAT_EQ(Lin.B, 0.f);
    EXPECT_FLOAT_EQ(Lin.A, 0.2f);
    EXPECT_EQ(Lin.ToFColor(true), FColor(255, 128, 0, 51));
    for (int32 V = 0; V < 256; ++V)
        ASSERT_EQ(FLinearColor(FColor(V, V, V)).ToFColor(true), FColor(V, V, V)) << V;
    // Values are clamped to 0..1 and then cut off, not rounded: 0.5 * 255 = 127.5 gives 127.
    EXPECT_EQ(FLinearColor(0.5f, 2.f, -1.f, 1.f).ToFColor(false), FColor(127, 255, 0, 255));
    EXPECT_EQ(FColor(255, 0, 51, 255).ReinterpretAsLinear(), FLinearColor(1.f, 0.f, 0.2f, 1.f));

    EXPECT_TRUE(FLinearColor::MakeFromHSV8(0, 255, 255).Equals(FLinearColor::Red));
    // The hue byte covers the circle in 256 steps: 85 * 360 / 256 = 119.53. Red falls from 1 to 0
    // between 60 and 120 degrees, which leaves 2 - 1.9922 = 0.0078.
    const FLinearColor Hue85 = FLinearColor::MakeFromHSV8(85, 255, 255); // 119.53 degrees: green with a touch of red
    EXPECT_NEAR(Hue85.R, 1.f - 119.53125f / 60.f + 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(Hue85.G, 1.f);
    EXPECT_FLOAT_EQ(Hue85.B, 0.f);
    EXPECT_TRUE(FLinearColor::MakeFromHSV8(128, 0, 255).Equals(FLinearColor::White));
    const FLinearColor Any(0.2f, 0.6f, 0.4f, 0.5f);
    EXPECT_TRUE(Any.LinearRGBToHSV().HSVToLinearRGB().Equals(Any, 1e-5f));
    // HSV travels in an FLinearColor with the hue in degrees in R, so R is not limited to 1 here.
    const FLinearColor HSV = FLinearColor(0.f, 0.f, 1.f).LinearRGBToHSV();
    EXPECT_FLOAT_EQ(HSV.R, 240.f);

    // Full desaturation turns red into its luminance, 0.3, in all three channels and takes alpha
    // from 1 to 0.
    const FLinearColor Grey = FLinearColor(1.f, 0.f, 0.f, 1.f).Desaturate(1.f);
    EXPECT_TRUE(Grey.Equals(FLinearColor(0.3f, 0.3f, 0.3f, 0.f)));
    EXPECT_TRUE(FLinearColor(1.f, 0.f, 0.f, 1.f).Desaturate(0.f).Equals(FLinearColor::Red));
    EXPECT_FLOAT_EQ(FLinearColor(1.f, 1.f, 1.f).GetLuminance(), 1.f);
    EXPECT_STREQ(*FLinearColor::Red.ToString(), "(R=1.000000,G=0.000000,B=0.000000,A=1.000000)");
    FLinearColor Read;
    EXPECT_TRUE(Read.InitFromString("(R=0.5,G=0.25,B=1)"));
    EXPECT_EQ(Read, FLinearColor(0.5f, 0.25f, 1.f, 1.f));
    EXPECT_TRUE(FLinearColor::LerpUsingHSV(FLinearColor::Red, FLinearColor::Red, 0.5f).Equals(FLinearColor::Red));
}
