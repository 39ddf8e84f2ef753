#pragma once

// Actors whose meshes change while they live (procedural-generation actors and those tagged
// "AutoBlend_PooledActor"): every hundredth activator tick their mesh components' instance counts are
// compared with the counts seen before, and an actor with a changed one is handed back to the
// activator to be activated again. Game thread only.

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "MeshBlendChunkedQueue.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UMeshComponent;

DECLARE_DELEGATE_OneParam(FMeshBlendOnRefreshActor, AActor*);

struct FMeshBlendPooledActors
{
    DECLARE_STRUCT(FMeshBlendPooledActors)

    // Queues the actor unless the queue already holds it.
    void AddActor(AActor* Actor);
    // Forgets every actor and every count seen; the OnRefreshActor binding stays.
    void Reset();
    // One call out of 100 walks the pooled actors from where the last walk stopped, dropping
    // destroyed ones and calling OnRefreshActor for each actor with a changed mesh component. True
    // when there was nothing to do or the walk ended; false when the deadline passed first (the
    // actor at which it stopped comes first in the next walk, from the component it stopped at).
    bool ProcessActorQueue(double Deadline);
    // Whether one of the actor's mesh components changed, checking its owned components from
    // ResumeComponentIndex on; when the deadline passes first the components checked so far decide
    // and the next check resumes there.
    bool CheckIfActorShouldUpdate(AActor* Actor, double Deadline);
    // Whether the component's instance count (1 for a mesh that is not instanced) differs from the
    // one seen last: a first sight counts as a change unless the component carries
    // "AutoBlend_HasPrimitiveData"; a changed count takes that marker off the component.
    bool CheckMeshComponent(UMeshComponent* Component);

    FMeshBlendOnRefreshActor OnRefreshActor;
    TChunkedQueue<TWeakObjectPtr<AActor>, 256> ActorQueue;
    int32 FrameCounter = 0;
    int32 ResumeComponentIndex = 0;
    TMap<TWeakObjectPtr<UMeshComponent>, int32> BoundMeshComponents;
};
