/*
 * Checks rotators, quaternions and transforms largely against each other: one rotation is reached
 * by two routes, and the results must agree within a tolerance. RotateByParts is the separate
 * route for rotators, turning about one axis at a time, and Samples supplies the angles for two of
 * the tests. FRotator takes degrees in the order pitch, yaw, roll, while FQuat's axis-and-angle
 * constructor takes radians. Quaternions are mostly compared through Equals, which accepts q and
 * -q as the same rotation.
 */
#include "CoreMinimal.h"
#include "Math/UnrealMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The engine's convention built from single-axis turns: roll (a left-handed turn about X), then
// pitch (nose up, a left-handed turn about Y), then yaw (about Z, from +X towards +Y).
FVector RotateByParts(const FRotator& R, const FVector& V)
{
    // Roll and pitch go in negated because their sign runs against that of RotateAngleAxis; yaw
    // agrees with it. The turns are about fixed world axes, so changing their order changes the
    // result.
    const FVector Rolled = V.RotateAngleAxis(-R.Roll, FVector::ForwardVector);
    const FVector Pitched = Rolled.RotateAngleAxis(-R.Pitch, FVector::RightVector);
    return Pitched.RotateAngleAxis(R.Yaw, FVector::UpVector);
}

// Pitch stays inside -90 to 90, which the round trip needs to get the same angles back. Yaw 400
// and roll -370 lie beyond one turn and amount to 40 and -10; Equals accepts that because it
// compares angles modulo 360.
const FRotator Samples[] = {
    FRotator(0, 0, 0),      FRotator(0, 90, 0),    FRotator(45, 0, 0),      FRotator(0, 0, 30),   FRotator(10, 20, 30),
    FRotator(-60, 135, -20), FRotator(89, -170, 45), FRotator(30, 400, -370), FRotator(-5, -95, 179),
};
}

TEST(FRotator, DirectionsAndAxes)
{
    EXPECT_TRUE(FRotator(0, 90, 0).Vector().Equals(FVector(0, 1, 0)));
    EXPECT_TRUE(FRotator(90, 0, 0).Vector().Equals(FVector(0, 0, 1)));
    EXPECT_TRUE(FRotator(0, 180, 0).Vector().Equals(FVector(-1, 0, 0)));
    EXPECT_TRUE(FRotator(0, 0, 90).RotateVector(FVector::RightVector).Equals(FVector(0, 0, -1))); // roll right: the right side goes down
    for (const FRotator& R : Samples)
    {
        const FQuat Q = R.Quaternion();
        EXPECT_NEAR(Q.Size(), 1.0, 1e-12) << *R.ToString();
        EXPECT_TRUE(Q.RotateVector(FVector::ForwardVector).Equals(R.Vector(), 1e-9)) << *R.ToString();
        for (const FVector& Axis : {FVector::ForwardVector, FVector::RightVector, FVector::UpVector, FVector(1, -2, 3)})
        {
            EXPECT_TRUE(Q.RotateVector(Axis).Equals(RotateByParts(R, Axis), 1e-9)) << *R.ToString();
            EXPECT_TRUE(Q.UnrotateVector(Q.RotateVector(Axis)).Equals(Axis, 1e-9)) << *R.ToString();
        }
    }
}

TEST(FRotator, QuaternionRoundTrip)
{
    for (const FRotator& R : Samples)
    {
        const FRotator Back = R.Quaternion().Rotator();
        EXPECT_TRUE(Back.Equals(R, 1e-6)) << *R.ToString() << " -> " << *Back.ToString();
        EXPECT_TRUE(Back.Quaternion().Equals(R.Quaternion(), 1e-9));
    }
    // At +-90 degrees of pitch only yaw and roll together are defined: the rotation survives.
    for (const FRotator& R : {FRotator(90, 30, 10), FRotator(-90, -45, 60), FRotator(90, 0, 0)})
    {
        const FRotator Back = FQuat(R).Rotator();
        // At this pitch yaw and roll turn about the same vertical axis, so the split between them
        // is arbitrary. The test therefore compares pitch and the whole rotation, not yaw and
        // roll.
        EXPECT_NEAR(Back.Pitch, R.Pitch, 1e-6);
        EXPECT_TRUE(FQuat(Back).Equals(FQuat(R), 1e-6)) << *R.ToString() << " -> " << *Back.ToString();
    }
    // No negative zeros come out of an identity.
    const FRotator Zero = FQuat::Identity.Rotator();
    // -0.0 == 0.0 holds, so an ordinary comparison would miss the sign; a negative zero would
    // print as -0.000000.
    EXPECT_FALSE(std::signbit(Zero.Pitch) || std::signbit(Zero.Yaw) || std::signbit(Zero.Roll));
    EXPECT_STREQ(*Zero.ToString(), "P=0.000000 Y=0.000000 R=0.000000");
}

TEST(FRotator, NormalizeClampAndEquality)
{
    // ClampAxis maps into 0 to below 360 (-90 + 360 = 270, and 720 becomes 0). NormalizeAxis maps
    // into above -180 up to 180, so -180 becomes 180 and 270 becomes -90.
    EXPECT_DOUBLE_EQ(FRotator::ClampAxis(-90), 270.0);
    EXPECT_DOUBLE_EQ(FRotator::ClampAxis(720), 0.0);
    EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(270), -90.0);
    EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(180), 180.0);
    EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(-180), 180.0);
    EXPECT_EQ(FRotator(370, -10, 540).Clamp(), FRotator(10, 350, 180));
    EXPECT_EQ(FRotator(370, -190, 270).GetNormalized(), FRotator(10, 170, -90));
    FRotator N(0, 350, 0);
    N.Normalize();
    EXPECT_DOUBLE_EQ(N.Yaw, -10.0);
    EXPECT_TRUE(FRotator(0, 360, 0).Equals(FRotator::ZeroRotator));
    EXPECT_TRUE(FRotator(0, 359.99999, 0).IsNearlyZero());
    EXPECT_FALSE(FRotator(0, 1, 0).Equals(FRotator::ZeroRotator));
    // Inverting a combined rotation also reverses the order of its turns, so the inverse is not
    // simply the rotator with its three angles negated. The quaternions are compared instead.
    EXPECT_TRUE(FRotator(10, 20, 30).GetInverse().Quaternion().Equals(FRotator(10, 20, 30).Quaternion().Inverse(), 1e-9));
    EXPECT_EQ(FRotator::MakeFromEuler(FVector(1, 2, 3)), FRotator(2, 3, 1));
    EXPECT_EQ(FRotator(2, 3, 1).Euler(), FVector(1, 2, 3));
    EXPECT_TRUE(FVector(1, 1, 0).Rotation().Equals(FRotator(0, 45, 0)));
    EXPECT_TRUE(FVector(0, 0, -5).Rotation().Equals(FRotator(-90, 0, 0)));
}

TEST(FRotator, TextForms)
{
    EXPECT_STREQ(*FRotator(10, -20.5, 30.25).ToString(), "P=10.000000 Y=-20.500000 R=30.250000");
    FRotator R;
    EXPECT_TRUE(R.InitFromString("P=10 Y=-20.5 R=30.25"));
    EXPECT_EQ(R, FRotator(10, -20.5, 30.25));
    FRotator Keep(1, 2, 3);
    EXPECT_FALSE(Keep.InitFromString("P=1 Y=2"));
    EXPECT_EQ(Keep, FRotator(1, 2, 3));
}

// Each branch of the construction (the trace positive, or X, Y or Z the largest diagonal entry) gives back the
// rotation the axes came from.
TEST(FQuat, MakeFromAxesGivesBackTheRotationOfTheAxes)
{
    // Identity and (30, 45, 60) have a positive trace. A half turn about X has the diagonal 1, -1,
    // -1 with trace -1 and so selects X; Y and Z work likewise. The last case, 162 degrees about
    // (1, 1, 0), has a trace of about -0.90, with X and Y equal on the diagonal up to rounding.
    const FQuat Cases[] = {
        FQuat::Identity,
        FQuat(FRotator(30, 45, 60)),
        FQuat(FVector(1, 0, 0), UE_PI),
        FQuat(FVector(0, 1, 0), UE_PI),
        FQuat(FVector(0, 0, 1), UE_PI),
        FQuat(FVector(1, 1, 0).GetSafeNormal(), 0.9 * UE_PI),
    };
    for (const FQuat& Q : Cases)
    {
        const FQuat Made = FQuat::MakeFromAxes(Q.RotateVector(FVector(1, 0, 0)), Q.RotateVector(FVector(0, 1, 0)),
                                               Q.RotateVector(FVector(0, 0, 1)));
        EXPECT_TRUE(Made.Equals(Q, 1e-9)) << Q.X << " " << Q.Y << " " << Q.Z << " " << Q.W;
        EXPECT_NEAR(Made.Size(), 1.0, 1e-12);
    }
}

TEST(FQuat, CompositionInverseAndInterpolation)
{
    const FQuat A(FRotator(0, 90, 0));
    const FQuat B(FRotator(45, 0, 0));
    const FVector V(1, 2, 3);
    // A * B turns by B first.
    EXPECT_TRUE((A * B).RotateVector(V).Equals(A.RotateVector(B.RotateVector(V)), 1e-9));
    EXPECT_TRUE((A * A.Inverse()).IsIdentity(1e-12));
    EXPECT_TRUE((A * V).Equals(A.RotateVector(V)));
    EXPECT_TRUE(A.Equals(-A)); // the same rotation
    EXPECT_FALSE(A.Equals(B));

    const FQuat Axis(FVector::UpVector, UE_HALF_PI);
    EXPECT_TRUE(Axis.Equals(A, 1e-9));
    EXPECT_NEAR(Axis.GetAngle(), UE_HALF_PI, 1e-12);
    EXPECT_TRUE(Axis.GetRotationAxis().Equals(FVector::UpVector, 1e-9));
    EXPECT_NEAR(FQuat::Identity.AngularDistance(Axis), UE_HALF_PI, 1e-9);
    EXPECT_TRUE(A.GetForwardVector().Equals(FVector(0, 1, 0)));
    EXPECT_TRUE(A.GetRightVector().Equals(FVector(-1, 0, 0)));

    const FQuat Half = FQuat::Slerp(FQuat::Identity, FQuat(FRotator(0, 90, 0)), 0.5);
    EXPECT_TRUE(Half.Rotator().Equals(FRotator(0, 45, 0), 1e-9));
    // Slerp takes the short way even when the second quaternion has the other sign.
    const FQuat ViaNegated = FQuat::Slerp(FQuat::Identity, -FQuat(FRotator(0, 90, 0)), 0.5);
    EXPECT_TRUE(ViaNegated.Equals(Half, 1e-9));
    EXPECT_TRUE(FQuat::Slerp(A, B, 0.0).Equals(A, 1e-9));
    EXPECT_TRUE(FQuat::Slerp(A, B, 1.0).Equals(B, 1e-9));

    // The inputs need not be of unit length: only their directions count, and the result turns
    // without scaling. For opposite normals the cross product is zero and gives no axis, so some
    // perpendicular one has to be chosen; the test checks where the vector ends up, not the axis.
    const FQuat Between = FQuat::FindBetween(FVector(1, 0, 0), FVector(0, 5, 0));
    EXPECT_TRUE(Between.RotateVector(FVector(1, 0, 0)).Equals(FVector(0, 1, 0), 1e-9));
    const FQuat Opposite = FQuat::FindBetweenNormals(FVector(1, 0, 0), FVector(-1, 0, 0));
    EXPECT_TRUE(Opposite.RotateVector(FVector(1, 0, 0)).Equals(FVector(-1, 0, 0), 1e-9));

    FQuat Zero(0, 0, 0, 0);
    Zero.Normalize();
    EXPECT_EQ(Zero, FQuat::Identity);
    EXPECT_TRUE(FQuat(0, 0, 0, 2).GetNormalized().IsIdentity());
    FQuat Q;
    EXPECT_TRUE(Q.InitFromString(A.ToString()));
    EXPECT_TRUE(Q.Equals(A, 1e-8));
}

TEST(FTransform, WritesAndReadsTheSaveTextForm)
{
    // Location, rotation and scale are split by bars. Rotation is written as pitch, yaw, roll in
    // degrees, so yaw 90 lands in the middle number of the middle group.
    const FTransform Crate(FRotator::ZeroRotator, FVector(100, 250, 0), FVector::OneVector);
    EXPECT_STREQ(*Crate.ToString(), "100.000000,250.000000,0.000000|0.000000,0.000000,0.000000|1.000000,1.000000,1.000000");
    EXPECT_STREQ(*FTransform::Identity.ToString(), "0.000000,0.000000,0.000000|0.000000,0.000000,0.000000|1.000000,1.000000,1.000000");
    EXPECT_STREQ(*FTransform(FRotator(0, 90, 0)).ToString(), "0.000000,0.000000,0.000000|0.000000,90.000000,0.000000|1.000000,1.000000,1.000000");

    const FTransform T(FRotator(10, -20, 30), FVector(1.5, -2, 3), FVector(1, 2, 0.5));
    FTransform Read;
    ASSERT_TRUE(Read.InitFromString(T.ToString()));
    EXPECT_TRUE(Read.Equals(T, 1e-5)) << *Read.ToString();
    EXPECT_TRUE(Read.Rotator().Equals(FRotator(10, -20, 30), 1e-5));

    FTransform Spaced;
    EXPECT_TRUE(Spaced.InitFromString(" 1, 2, 3 | 0, 90, 0 | 2, 2, 2 "));
    EXPECT_TRUE(Spaced.Equals(FTransform(FRotator(0, 90, 0), FVector(1, 2, 3), FVector(2)), 1e-9));

    const char* Bad[] = {"", "1,2,3|4,5,6", "1,2,3|4,5,6|7,8", "1,2,3|4,5,6|7,8,9|1,1,1", "a,b,c|0,0,0|1,1,1", "1,2,3|0,0,0|1,1,1x",
                         "1,2,,3|0,0,0|1,1,1"};
    for (const char* Text : Bad)
    {
        // Some of these texts have a readable location before the fault. Kept must still equal the
        // identity it started as, so nothing may be stored until the whole text has been read.
        FTransform Kept;
        EXPECT_FALSE(Kept.InitFromString(Text)) << Text;
        EXPECT_TRUE(Kept.Identical(FTransform::Identity)) << Text;
    }
}

TEST(FTransform, PositionsCompositionAndRelativeTransforms)
{
    const FTransform A(FRotator(0, 90, 0), FVector(10, 0, 0), FVector(2));
    // B scales X and Y alike, so its scale commutes with A's yaw and A * B can match the two steps
    // exactly. Uneven scale mixed with other rotations would need shear, which location, rotation
    // and scale cannot hold.
    const FTransform B(FRotator(30, 0, 45), FVector(0, 5, -1), FVector(1, 1, 3));
    const FVector P(1, 2, 3);
    // Scale, then turn, then move: (1, 2, 3) times 2 is (2, 4, 6), yaw 90 makes it (-4, 2, 6), and
    // adding (10, 0, 0) gives (6, 2, 6). TransformVector leaves out the last step.
    EXPECT_TRUE(A.TransformPosition(P).Equals(FVector(10 - 4, 2, 6), 1e-9));
    EXPECT_TRUE(A.TransformVector(P).Equals(FVector(-4, 2, 6), 1e-9));
    EXPECT_TRUE(A.InverseTransformPosition(A.TransformPosition(P)).Equals(P, 1e-9));
    EXPECT_TRUE(B.InverseTransformPosition(B.TransformPosition(P)).Equals(P, 1e-9));
    EXPECT_TRUE(A.InverseTransformVector(A.TransformVector(P)).Equals(P, 1e-9));
    // A * B applies A, then B.
    EXPECT_TRUE((A * B).TransformPosition(P).Equals(B.TransformPosition(A.TransformPosition(P)), 1e-9));
    // The relative transform composes back.
    const FTransform Rel = A.GetRelativeTransform(B);
    EXPECT_TRUE((Rel * B).Equals(A, 1e-9)) << *(Rel * B).ToString();
    EXPECT_TRUE((A * A.Inverse()).Equals(FTransform::Identity, 1e-9));
    EXPECT_TRUE(A.Inverse().TransformPosition(A.TransformPosition(P)).Equals(P, 1e-9));
    EXPECT_TRUE(A.TransformRotation(FQuat::Identity).Equals(A.GetRotation()));

    EXPECT_TRUE(A.IsValid());
    FTransform Broken = A;
    Broken.SetRotation(FQuat(0, 0, 0, 3));
    EXPECT_FALSE(Broken.IsValid());
    // Starting afresh from A makes the NaN the only thing wrong. The copy before it failed because
    // of its rotation of length 3, as IsValid wants a unit quaternion.
    Broken = A;
    Broken.SetLocation(FVector(std::nan(""), 0, 0));
    EXPECT_FALSE(Broken.IsValid());
    // Zero scale cannot be undone: the inverse maps to the origin instead of dividing by zero.
    const FTransform Flat(FQuat::Identity, FVector(1, 1, 1), FVector(0, 1, 1));
    EXPECT_FALSE(Flat.InverseTransformPosition(FVector(5, 5, 5)).ContainsNaN());
}
