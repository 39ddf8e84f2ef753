// Object lifetime around a collection: objects made while collecting.

#include "ReflectionTestTypes.h"

#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

// Tries to make a sub-object of itself while it is being destroyed.
class UTestMakesWhileDying : public UObject
{
    DECLARE_CLASS(UTestMakesWhileDying, UObject)

public:
    static inline int32 NumTries = 0;
    static inline UObject* MadeInBeginDestroy = nullptr;
    static inline UObject* MadeInFinishDestroy = nullptr;

    void BeginDestroy() override
    {
        ++NumTries;
        MadeInBeginDestroy = NewObject<UTestBase>(this);
        Super::BeginDestroy();
    }
    void FinishDestroy() override
    {
        ++NumTries;
        MadeInFinishDestroy = NewObject<UTestBase>(this);
        Super::FinishDestroy();
    }
};
IMPLEMENT_CLASS(UTestMakesWhileDying);

TEST(GarbageCollectionLifetime, ObjectsAreNotMadeWhileCollecting)
{
    UTestMakesWhileDying::NumTries = 0;
    FLogCapture Capture;
    const TWeakObjectPtr<UTestMakesWhileDying> Dying(NewObject<UTestMakesWhileDying>());
    CollectGarbage();
    EXPECT_FALSE(Dying.IsValid());
    EXPECT_EQ(UTestMakesWhileDying::NumTries, 2);
    EXPECT_EQ(UTestMakesWhileDying::MadeInBeginDestroy, nullptr);
    EXPECT_EQ(UTestMakesWhileDying::MadeInFinishDestroy, nullptr);
    EXPECT_EQ(Capture.Count(TEXT("while garbage is being collected")), 2);
    // A survivor would point at its freed outer; the next collection follows every live object's
    // outer (the address sanitizer catches the use after free).
    CollectGarbage();
    // Outside a collection objects are made as ever.
    EXPECT_NE(NewObject<UTestBase>(), nullptr);
}
